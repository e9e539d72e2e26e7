/*
 * Gives panel tests a main() that points HOME and the XDG folders into a temporary folder, and
 * FindControl to reach a control by object name. The macro's order carries the rules: the
 * environment is set before QApplication and the test object exist, so both see only the temporary
 * folders, and the dialog hooks are switched on before the test object is built and run, so
 * dialogs are answered through the hooks.
 */
#pragma once
// main() for panel tests: keeps the test away from the real home folder and
// answers every dialog through the test hooks.

#include "app/ui/Dialogs.h"
#include "platform/testing/TempDir.h"

#include <QApplication>
#include <QTest>

#include <QObject>
#include <cstdlib>
#include <sys/stat.h>

namespace dorvane::testing {

// The control of that object name below parent; a missing control ends the
// test at once with its name.
template <typename T>
T* FindControl(const QObject& parent, const char* name)
{
    // findChild searches all descendants of parent, not only direct children, for an object of
    // type T with that name.
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the process, so a renamed or missing control stops the run with its name instead
    // of crashing later on a null pointer.
    if (control == nullptr)
        qFatal("control %s not found", name);
    return control;
}

} // namespace dorvane::testing

// home lives until main returns, so the temporary folder outlasts the test run; QT_QPA_PLATFORM is
// not overwritten when already set, and the runtime folder is made 0700 because Qt expects
// XDG_RUNTIME_DIR to be private to the user.
#define DORVANE_PANEL_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        dorvane::testing::TempDir home;                                                                                \
        setenv("HOME", home.path().c_str(), 1);                                                                        \
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);                                                       \
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);                                                           \
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);                                                         \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                                                                     \
        setenv("XDG_RUNTIME_DIR", home.mkdir("runtime").c_str(), 1);                                                   \
        chmod((home / "runtime").c_str(), 0700);                                                                       \
        QApplication app(argc, argv);                                                                                  \
        dorvane::ui::TestHooks().active = true;                                                                        \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
