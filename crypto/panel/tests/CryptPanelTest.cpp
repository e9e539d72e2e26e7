// The encrypt and decrypt tool driven through its pages offscreen: page flow
// and captions, the password checks and strength bar, a run in each
// direction with its marks and result line, and what happened on disk.

#include "crypto/panel/CryptPanel.h"
#include "app/testing/PanelTestMain.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/Paths.h"
#include "app/ui/SelectionList.h"
#include "crypto/container/Containers.h"
#include "crypto/panel/PasswordStrength.h"
#include "crypto/sealed/SealedContainer.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/StorageKind.h"
#include "shredder/panel/ErasePanel.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace dorvane;
using dorvane::testing::TempDir;

// Each slot builds its own Tool, so no panel, settings or cancel flag carries from one slot to the
// next.
class CryptPanelTest : public QObject {
    Q_OBJECT

private:
    // Member order matters: cancel, settings and shredder are constructed before panel, which
    // takes them by reference. Because settings is held by const reference, a slot that changes
    // tool.settings after construction is seen by the panel on its next run.
    struct Tool {
        bool cancel = false;
        TSettings settings;
        TFileShredder shredder;
        TCryptPanel panel{cancel, settings, shredder, nullptr};

        template <typename T>
        T* Find(const char* name) const
        {
            return dorvane::testing::FindControl<T>(panel, name);
        }
        // The object names of the pages match the panel's member names, such as "TrsPanelCrypt" or
        // "TrsPanelDecrypt2".
        QString Page() const { return panel.CurrentPage()->objectName(); }
        // Clicking the shared buttons goes through the same slots a user would reach, including
        // the run itself, which finishes inside this call.
        void Next() { panel.NextButton()->click(); }
        void Back() { panel.BackButton()->click(); }
        // QLineEdit::setText emits textChanged but not textEdited, so only panel reactions tied to
        // textChanged are driven by this.
        void Type(const char* field, const QString& text) { Find<QLineEdit>(field)->setText(text); }
        QStringList Marks(const char* list) const
        {
            QStringList marks;
            auto* view = Find<QTreeWidget>(list);
            for (int row = 0; row < view->topLevelItemCount(); ++row) {
                const int mark = ui::MarkOf(view->topLevelItem(row));
                // Any mark other than success or failure reads "none", which is how rows never
                // reached by a run show up.
                marks << (mark == ui::kMarkSuccess ? "ok" : mark == ui::kMarkFailure ? "failed" : "none");
            }
            return marks;
        }
        // The reason of each row as the "Hinweis" column shows it.
        QStringList Reasons(const char* list) const
        {
            QStringList reasons;
            auto* view = Find<QTreeWidget>(list);
            // The last column is read as the reason column; with the two columns checked in
            // failedRowsCarryTheirReason, that is column 1.
            const int column = view->headerItem()->columnCount() - 1;
            for (int row = 0; row < view->topLevelItemCount(); ++row)
                reasons << view->topLevelItem(row)->text(column);
            return reasons;
        }
        // An encryption run of the ticked paths, as copies into copiesTo when given.
        void EncryptTicked(const std::vector<std::string>& paths, const QString& password = QStringLiteral("pw"),
                           const std::string& copiesTo = {})
        {
            panel.Activate();
            // Without touching the radio buttons, the first Next leads to the encrypt direction,
            // as pageFlowAndCaptions shows.
            Next();
            for (const std::string& path : paths)
                panel.ShellTree()->SetChecked(path, true);
            Next();
            if (!copiesTo.empty()) {
                Find<QRadioButton>("FlatRadioButtonEncryptCopies")->setChecked(true);
                Type("ElFolderNameEditEncrypt", Q(copiesTo));
            }
            Type("FlatEditEncryptPassword", password);
            Type("FlatEditEncryptPasswordRepeat", password);
            // This Next starts the run, unless a password or folder check keeps the options page,
            // as in passwordOutsideWindows1252IsRefused.
            Next();
        }
        void DecryptListed(const std::vector<std::string>& paths, const QString& password)
        {
            panel.Activate();
            // The direction is chosen on the action page before Next, so that Next leads to the
            // decrypt selection page.
            Find<QRadioButton>("FlatRadioButtonCryptDecrypt")->setChecked(true);
            Next();
            for (const std::string& path : paths)
                panel.DecryptSelection()->AddPath(path);
            // The paths go straight into the selection list, so its count label is brought up to
            // date here.
            panel.DecryptSelection()->UpdateSelectionCount();
            Next();
            Type("FlatEditDecryptPassword", password);
            Next();
        }
        QStringList Rows(const char* list) const
        {
            QStringList rows;
            auto* view = Find<QTreeWidget>(list);
            for (int row = 0; row < view->topLevelItemCount(); ++row)
                rows << view->topLevelItem(row)->text(0);
            return rows;
        }
    };

    // The same display form is used to build the expected row texts and reasons, so the
    // comparisons match the list and the tooltips character for character.
    static QString Q(const std::string& path) { return ui::DisplayPath(path); }

private slots:
    void pageFlowAndCaptions()
    {
        Tool tool;
        tool.panel.Activate();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelCrypt"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Weiter"));
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt1"));
        QVERIFY(tool.panel.BackButton()->isEnabled());
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt2"));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Vorgang starten"));
        tool.Back();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt1"));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Weiter"));
        tool.Back();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelCrypt"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());

        // The cancel flag is set before Next so that the check below sees Next to a selection page
        // clear it; a stale cancel must not reach work started from the new page.
        tool.Find<QRadioButton>("FlatRadioButtonCryptDecrypt")->setChecked(true);
        tool.cancel = true;
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelDecrypt1"));
        QVERIFY(!tool.cancel);
        // With nothing listed, the count reads in the plural;
        // wrongPasswordInCopiesModeKeepsEverything shows "1 Datei" for a single file.
        QCOMPARE(tool.Find<QLabel>("LabelDecryptSelectionCount")->text(), QStringLiteral("0 Dateien"));
    }

    void passwordChecksKeepThePage()
    {
        Tool tool;
        tool.panel.Activate();
        tool.Next();
        tool.Next();
        auto* error = tool.Find<QLabel>("LabelEncryptPasswordError");
        tool.Next(); // empty password
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt2"));
        QVERIFY(error->isVisibleTo(&tool.panel));
        QCOMPARE(error->text(), QStringLiteral("Bitte Passwörter prüfen!"));
        tool.Type("FlatEditEncryptPassword", "eins");
        QVERIFY(!error->isVisibleTo(&tool.panel)); // hidden again by typing
        // The two fields differ only in case, and that already counts as a mismatch.
        tool.Type("FlatEditEncryptPasswordRepeat", "Eins");
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt2"));
        QVERIFY(error->isVisibleTo(&tool.panel));

        // Copies without an output folder are refused beside the field.
        tool.Type("FlatEditEncryptPasswordRepeat", "eins");
        tool.Find<QRadioButton>("FlatRadioButtonEncryptCopies")->setChecked(true);
        // A folder name made only of blanks is refused like an empty one, and Next stays enabled
        // so the user can correct it.
        tool.Type("ElFolderNameEditEncrypt", "  ");
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt2"));
        QVERIFY(tool.Find<QLabel>("LabelEncryptFolderError")->isVisibleTo(&tool.panel));
        QVERIFY(tool.panel.NextButton()->isEnabled());

        // Activating the tool again hides the errors and empties the fields.
        tool.panel.Activate();
        QVERIFY(!error->isVisibleTo(&tool.panel));
        QVERIFY(tool.Find<QLineEdit>("FlatEditEncryptPassword")->text().isEmpty());
    }

    void strengthBarFollowsTheFirstField_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("bar");
        // Expected values from the formula evaluated independently.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("repeated") << "aaaa" << 0;
        QTest::newRow("two characters") << "ab" << 0;
        QTest::newRow("three") << "abc" << 1;
        QTest::newRow("keyboard row") << "qwertz" << 6;
        QTest::newRow("home row") << "asdfghjkl" << 8;
        QTest::newRow("digits in order") << "123456789" << 0;
        QTest::newRow("word") << "passwort" << 21;
        QTest::newRow("word and digit") << "Passwort1" << 25;
        QTest::newRow("mixed") << "Tr0ub4dor&3" << 33;
        QTest::newRow("long random") << "x9$Kq!2mZ#pL7vQ" << 53;
        // Umlauts and the euro sign exist in Windows-1252, so this password is measured, and later
        // accepted, as single bytes.
        QTest::newRow("umlauts") << "Grüße€" << 15;
    }

    void strengthBarFollowsTheFirstField()
    {
        QFETCH(QString, password);
        QFETCH(int, bar);
        Tool tool;
        tool.Type("FlatEditEncryptPassword", password);
        QCOMPARE(tool.Find<QProgressBar>("LMDProgressEncryptPassword")->value(), bar);
        const QByteArray utf8 = password.toUtf8();
        // The bar must equal the library value on the Windows-1252 bytes, which ties the panel's
        // conversion of the field text to Utf8ToCp1252.
        QCOMPARE(PasswordStrengthPercent(Utf8ToCp1252(utf8.toStdString())), bar);
    }

    void strengthNeverExceedsOne()
    {
        std::string noise;
        std::uint32_t state = 12345;
        for (int i = 0; i < 200; ++i) {
            // A linear congruential generator whose top byte serves as a pseudo-random byte; the
            // fixed seed makes the 200 bytes the same on every run.
            state = state * 1103515245u + 12345u;
            noise += static_cast<char>(state >> 24);
        }
        // The unclamped product is well above 1 for such noise, so this pins the clamp in
        // PasswordStrength.
        QCOMPARE(PasswordStrength(noise), 1.0);
        QCOMPARE(PasswordStrengthPercent(noise), 100);
        Tool tool;
        tool.Type("FlatEditEncryptPassword", QString::fromLatin1(noise.data(), static_cast<qsizetype>(noise.size())));
        QCOMPARE(tool.Find<QProgressBar>("LMDProgressEncryptPassword")->value(), 100);
    }

    void encryptTickedFolderThenDecrypt()
    {
        TempDir dir;
        // Names are appended directly to the string mkdir returns, so it ends with a separator.
        const std::string root = dir.mkdir("daten");
        dir.write("daten/a.txt", "Alpha");
        dir.write("daten/sub/b.txt", std::string(300000, 'b'));
        // Already a container: refused and left alone.
        QVERIFY(CompressAndEncryptFile(dir.write("x.bin", "x"), root + "c.dvc", "pw", nullptr, 0));
        const std::string oldContainer = TempDir::read(root + "c.dvc");

        Tool tool;
        tool.settings.CompressionType = 2; // bzip2
        tool.settings.CompressionPriority = 0;
        tool.panel.Activate();
        tool.Next();
        // Ticking the folder takes in its subfolder too: the rows below include sub/b.txt.
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        tool.Type("FlatEditEncryptPassword", "Grüße€");
        tool.Type("FlatEditEncryptPasswordRepeat", "Grüße€");
        tool.Next();

        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt3"));
        // The folder's own files come first and the subfolder's file last; each collected file
        // gets exactly one row.
        QCOMPARE(tool.Rows("ListViewEncryptExecuting"),
                 (QStringList{Q(root + "a.txt"), Q(root + "c.dvc"), Q(root + "sub/b.txt")}));
        // c.dvc fails because it is already a container, and the check at the end of this block
        // shows its bytes unchanged.
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), (QStringList{"ok", "failed", "ok"}));
        QCOMPARE(tool.Find<QLabel>("LabelEncryptExecution")->text(), QStringLiteral("Verschlüsselung abgeschlossen"));
        QCOMPARE(tool.Find<QLabel>("LabelEncryptCurrentInfo")->text(),
                 QStringLiteral("2 von 3 Dateien erfolgreich verschlüsselt"));
        // After the run the progress bar is hidden, and Next turns into "Neuer Vorgang" while Back
        // is disabled.
        QVERIFY(!tool.Find<QProgressBar>("LMDProgressEncrypt")->isVisibleTo(&tool.panel));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Neuer Vorgang"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());
        QCOMPARE(tool.panel.BackButton()->text(), QStringLiteral("Zurück"));
        // In originals mode the plain file is gone once its container exists next to it.
        QVERIFY(!FileExists(root + "a.txt"));
        QVERIFY(FileIsEncrypted(root + "a.txt.dvc"));
        QCOMPARE(TempDir::read(root + "sub/b.txt.dvc")[13], char(7)); // method from the settings
        QVERIFY(TempDir::read(root + "c.dvc") == oldContainer);

        // New operation: back to the action page with the selection and passwords cleared.
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelCrypt"));
        QVERIFY(tool.panel.ShellTree()->SelectionEntries().empty());
        QVERIFY(tool.Find<QLineEdit>("FlatEditEncryptPassword")->text().isEmpty());

        // Decrypt both containers and one plain file.
        tool.Find<QRadioButton>("FlatRadioButtonCryptDecrypt")->setChecked(true);
        tool.Next();
        tool.panel.DecryptSelection()->AddPath(root + "a.txt.dvc");
        // A plain file in the decrypt list fails on its own, while the containers around it still
        // decrypt.
        tool.panel.DecryptSelection()->AddPath(dir / "x.bin");
        tool.panel.DecryptSelection()->AddPath(root + "sub/b.txt.dvc");
        tool.panel.DecryptSelection()->UpdateSelectionCount();
        tool.Next();
        // The decrypt page refuses an empty password just as the encrypt page does, and stays on
        // the password page.
        tool.Next(); // no password
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelDecrypt2"));
        QVERIFY(tool.Find<QLabel>("LabelDecryptPasswordError")->isVisibleTo(&tool.panel));
        tool.Type("FlatEditDecryptPassword", "Grüße€");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), (QStringList{"ok", "failed", "ok"}));
        QCOMPARE(tool.Find<QLabel>("LabelDecryptCurrentInfo")->text(),
                 QStringLiteral("2 von 3 Dateien erfolgreich entschlüsselt"));
        QCOMPARE(tool.Find<QLabel>("LabelDecryptExecution")->text(), QStringLiteral("Entschlüsselung abgeschlossen"));
        QCOMPARE(TempDir::read(root + "a.txt"), std::string("Alpha"));
        QVERIFY(TempDir::read(root + "sub/b.txt") == std::string(300000, 'b'));
        QVERIFY(!FileExists(root + "a.txt.dvc"));
        QVERIFY(!FileExists(root + "sub/b.txt.dvc"));
        // Only the files on disk change; the decrypt selection keeps all three paths.
        QCOMPARE(tool.panel.DecryptSelection()->Paths().size(), std::size_t{3}); // the selection itself stays
    }

    void wrongPasswordInCopiesModeKeepsEverything()
    {
        TempDir dir;
        const std::string container = dir / "brief.txt.dvc";
        QVERIFY(CompressAndEncryptFile(dir.write("src", "Inhalt"), container, "richtig", nullptr, 1));
        const std::string out = dir.mkdir("neu/tief");
        // A file of the output name already waits in the copies folder; a failed decryption must
        // leave it as it was.
        dir.write("neu/tief/brief.txt", "älter");

        Tool tool;
        // This opens the decrypt selection page directly, without Activate and without the action
        // page.
        tool.panel.OpenDecryptWithFile(container);
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelDecrypt1"));
        QCOMPARE(tool.Find<QLabel>("LabelDecryptSelectionCount")->text(), QStringLiteral("1 Datei"));
        tool.Next();
        tool.Find<QRadioButton>("FlatRadioButtonDecryptCopies")->setChecked(true);
        tool.Type("ElFolderNameEditDecrypt", Q(out));
        tool.Type("FlatEditDecryptPassword", "falsch");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"failed"});
        QCOMPARE(TempDir::read(out + "brief.txt"), std::string("älter"));
        QVERIFY(FileExists(container));
        // Only the older file is in the folder, so the failed attempt left no partial output
        // behind.
        QCOMPARE(ListDirectory(out, "*", ListWhat::Everything).size(), std::size_t{1});
    }

    void cancelInTheMiddleOfAFileKeepsTheOriginal()
    {
        TempDir dir;
        // Three times 524288 bytes of pseudo-random content, large enough that the timer below can
        // press cancel while the first file is still being worked on.
        std::string big(3 * 524288, '\0');
        std::uint32_t state = 7;
        for (char& c : big) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        dir.write("daten/a.bin", big);
        dir.write("daten/b.txt", "Beta");
        Tool tool;
        tool.settings.DeletionType = 1; // overwriting deletion: must not touch the original
        tool.panel.Activate();
        tool.Next();
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        tool.Type("FlatEditEncryptPassword", "pw");
        tool.Type("FlatEditEncryptPasswordRepeat", "pw");
        // "Abbrechen" as soon as the first block of the first file is done.
        QTimer watcher;
        auto* bar = tool.Find<QProgressBar>("LMDProgressEncrypt");
        // An interval-0 timer fires each time the run pumps events. It presses Back only once the
        // bar has moved and Back reads "Abbrechen", that is, while a file is actually being
        // encrypted.
        connect(&watcher, &QTimer::timeout, &tool.panel, [&] {
            if (bar->value() > 0 && tool.panel.BackButton()->text() == QStringLiteral("Abbrechen"))
                tool.Back();
        });
        watcher.start(0);
        tool.Next();
        watcher.stop();
        // The interrupted file counts as failed, and the second file is never reached.
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), (QStringList{"failed", "none"}));
        QCOMPARE(tool.Find<QLabel>("LabelEncryptExecution")->text(), QStringLiteral("Verschlüsselung abgebrochen"));
        QCOMPARE(tool.Find<QLabel>("LabelEncryptCurrentInfo")->text(),
                 QStringLiteral("0 von 2 Dateien erfolgreich verschlüsselt"));
        QVERIFY(TempDir::read(dir / "daten/a.bin") == big);
        // Still only the two originals: no container or temporary file is left next to them.
        QCOMPARE(ListDirectory(dir / "daten/", "*", ListWhat::Everything).size(), std::size_t{2});
    }

    // Every failed row says why: as its tooltip and in the "Hinweis" column.
    // Two files of one name encrypted as copies into one folder: the second
    // fails instead of replacing the first container.
    void failedRowsCarryTheirReason()
    {
        TempDir dir;
        dir.write("bank1/konto.txt", "eins");
        dir.write("bank2/konto.txt", "zwei");
        const std::string out = dir.mkdir("aus");
        Tool tool;
        // Both folders hold a konto.txt, and both are encrypted as copies into one folder, so the
        // second output name collides with the first.
        tool.EncryptTicked({dir / "bank1", dir / "bank2"}, QStringLiteral("pw"), out);

        auto* list = tool.Find<QTreeWidget>("ListViewEncryptExecuting");
        QCOMPARE(list->headerItem()->text(1), ui::kReasonColumnTitle);
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), (QStringList{"ok", "failed"}));
        const QString reason =
            Q("refused: the output name \"" + out + "konto.txt.dvc\" is taken by another file of this run");
        QCOMPARE(tool.Reasons("ListViewEncryptExecuting"), (QStringList{QString(), reason}));
        // The first column's tooltip repeats the reason column text.
        QCOMPARE(list->topLevelItem(1)->toolTip(0), reason);
        QCOMPARE(tool.Find<QLabel>("LabelEncryptCurrentInfo")->text(),
                 QStringLiteral("1 von 2 Dateien erfolgreich verschlüsselt"));
        // The refused file's original is left untouched.
        QCOMPARE(TempDir::read(dir / "bank2/konto.txt"), std::string("zwei"));
        QVERIFY(FileExists(out + "konto.txt.dvc"));

        // A later run does not replace the container either, and says so.
        tool.Next();
        // A second run meets the container from the first run on disk and fails with a different
        // reason than the in-run collision.
        tool.EncryptTicked({dir / "bank2/konto.txt"}, QStringLiteral("pw"), out);
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), QStringList{"failed"});
        QCOMPARE(tool.Reasons("ListViewEncryptExecuting"),
                 QStringList{Q("Cannot create file \"" + out + "konto.txt.dvc\": the output file exists already")});
    }

    // A file listed twice is done once, with one row.
    void repeatedFilesGetOneRow()
    {
        TempDir dir;
        const std::string container = dir / "a.txt.dvc";
        QVERIFY(CompressAndEncryptFile(dir.write("q", "Alpha"), container, "pw", nullptr, 1));
        Tool tool;
        // One container given three times: twice as the same string and once through "./". The
        // single row shows the path in the form given first.
        tool.DecryptListed({container, dir / "./a.txt.dvc", container}, QStringLiteral("pw"));
        QCOMPARE(tool.Rows("ListViewDecryptExecuting"), QStringList{Q(container)});
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"ok"});
        QCOMPARE(tool.Find<QLabel>("LabelDecryptCurrentInfo")->text(),
                 QStringLiteral("1 von 1 Dateien erfolgreich entschlüsselt"));
        QCOMPARE(TempDir::read(dir / "a.txt"), std::string("Alpha"));
    }

    // A wrong password is no dead end: after a decryption in which every row
    // failed, Back leads to the password page with the list kept.
    void backAfterEveryRowFailed()
    {
        TempDir dir;
        const std::string container = dir / "brief.txt.dvc";
        QVERIFY(CompressAndEncryptFile(dir.write("q", "Inhalt"), container, "richtig", nullptr, 1));
        Tool tool;
        tool.DecryptListed({container}, QStringLiteral("falsch"));
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"failed"});
        QCOMPARE(tool.Reasons("ListViewDecryptExecuting"),
                 QStringList{Q("Cannot decrypt file \"" + container + "\". Invalid password.")});
        // Back is enabled only because every row failed; the end of this slot shows it disabled
        // after a success.
        QVERIFY(tool.panel.BackButton()->isEnabled());
        QCOMPARE(tool.panel.BackButton()->text(), QStringLiteral("Zurück"));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Neuer Vorgang"));
        tool.Back();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelDecrypt2"));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Vorgang starten"));
        QVERIFY(tool.panel.NextButton()->isEnabled());
        // The selection comes back exactly as it was, so only the password needs to change.
        QCOMPARE(tool.panel.DecryptSelection()->Paths(), std::vector<std::string>{container});
        tool.Type("FlatEditDecryptPassword", "richtig");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"ok"});
        QCOMPARE(TempDir::read(dir / "brief.txt"), std::string("Inhalt"));
        // With a success there is nothing to go back for.
        QVERIFY(!tool.panel.BackButton()->isEnabled());
    }

    // A password with characters the container format cannot keep apart is
    // refused beside the fields, before anything is encrypted.
    void passwordOutsideWindows1252IsRefused()
    {
        TempDir dir;
        const std::string file = dir.write("a.txt", "Alpha");
        Tool tool;
        // Cyrillic letters lie outside Windows-1252, so the charset label is shown instead of the
        // mismatch error, even though both fields agree.
        tool.EncryptTicked({file}, QStringLiteral("пароль"));
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt2"));
        auto* label = tool.Find<QLabel>("LabelEncryptPasswordCharset");
        QVERIFY(label->isVisibleTo(&tool.panel));
        QVERIFY(label->text().startsWith(QStringLiteral("Das Passwort enthält Zeichen außerhalb")));
        QVERIFY(!tool.Find<QLabel>("LabelEncryptPasswordError")->isVisibleTo(&tool.panel));
        QVERIFY(!FileExists(file + ".dvc"));
        tool.Type("FlatEditEncryptPassword", "Grüße€");
        // The charset check looks at both fields, so fixing only the first keeps the label
        // visible.
        QVERIFY(label->isVisibleTo(&tool.panel)); // the repetition still holds such characters
        tool.Type("FlatEditEncryptPasswordRepeat", "Grüße€");
        QVERIFY(!label->isVisibleTo(&tool.panel));
        tool.Next();
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), QStringList{"ok"});
    }

    // Overwriting originals on copy-on-write or flash storage promises more
    // than it can keep: the originals page says so, as the erase tool does.
    void storageNoticeOnTheOriginalsPage()
    {
        char folder[] = "/dev/shm/dorvane-crypt-XXXXXX";
        // mkdtemp replaces the X's in place. The slot is skipped unless /dev/shm exists and counts
        // as storage where overwriting is unreliable.
        if (!IsOverwriteUnreliableStorage("/dev/shm/") || mkdtemp(folder) == nullptr)
            QSKIP("no tmpfs at /dev/shm");
        const std::string file = std::string(folder) + "/a.txt";
        // The temporary stream writes one byte and closes at the end of the statement, before the
        // panel sees the file.
        std::ofstream(file) << "a";
        Tool tool;
        auto* notice = tool.Find<QLabel>("LabelEncryptStorageNotice");
        // Each call activates the tool again and walks to the options page, so the notice is
        // decided anew under the DeletionType just set.
        const auto optionsPage = [&](int deletionType) {
            tool.settings.DeletionType = deletionType;
            tool.panel.Activate();
            tool.Next();
            tool.panel.ShellTree()->SetChecked(file, true);
            tool.Next();
        };
        optionsPage(1);
        QVERIFY(notice->isVisibleTo(&tool.panel));
        QCOMPARE(notice->text(), TErasePanel::kStorageNotice);
        tool.Find<QRadioButton>("FlatRadioButtonEncryptCopies")->setChecked(true);
        // The notice follows the radio buttons on the page itself, with no page change needed.
        QVERIFY(!notice->isVisibleTo(&tool.panel)); // copies overwrite nothing
        tool.Find<QRadioButton>("FlatRadioButtonEncryptOriginals")->setChecked(true);
        QVERIFY(notice->isVisibleTo(&tool.panel));
        optionsPage(0); // a plain delete promises nothing
        QVERIFY(!notice->isVisibleTo(&tool.panel));
        // This folder lies outside TempDir, so the file and folder are removed by hand.
        unlink(file.c_str());
        rmdir(folder);
    }

    void cancelWhileCollectingEncryptsNothing()
    {
        TempDir dir;
        dir.write("daten/a.txt", "Alpha");
        Tool tool;
        tool.panel.Activate();
        tool.Next();
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        tool.Type("FlatEditEncryptPassword", "pw");
        tool.Type("FlatEditEncryptPasswordRepeat", "pw");
        // "Abbrechen" is pressed as soon as the run pumps its first events.
        QTimer::singleShot(0, &tool.panel, [&tool] { tool.Back(); });
        tool.Next();
        // The caption still shows the collecting step, and the files on disk show that no
        // encryption began.
        QCOMPARE(tool.Find<QLabel>("LabelEncryptExecution")->text(), QStringLiteral("Dateien werden ermittelt..."));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Neuer Vorgang"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());
        QVERIFY(FileExists(dir / "daten/a.txt"));
        QVERIFY(!FileExists(dir / "daten/a.txt.dvc"));
    }

    // With the sealed format chosen in the settings, new containers are
    // sealed under the password as typed (beyond Windows-1252 here); a failed
    // row tells why, naming the format.
    void sealedFormatFromTheSettings()
    {
        TempDir dir;
        dir.write("daten/a.txt", "Alpha");
        Tool tool;
        // The setting chooses the sealed container format, which FileIsSealedContainer then
        // confirms for the output.
        tool.settings.ContainerFormat = 1;
        tool.panel.Activate();
        tool.Next();
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        // The last character lies outside the Basic Multilingual Plane. It is accepted here
        // because the sealed format takes the password without the Windows-1252 refusal.
        tool.Type("FlatEditEncryptPassword", "Grüße€ 𝄞");
        tool.Type("FlatEditEncryptPasswordRepeat", "Grüße€ 𝄞");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), QStringList{"ok"});
        const std::string container = dir / "daten/a.txt.dvc";
        QVERIFY(FileIsSealedContainer(container));

        tool.Next();
        tool.Find<QRadioButton>("FlatRadioButtonCryptDecrypt")->setChecked(true);
        tool.Next();
        tool.panel.DecryptSelection()->AddPath(container);
        tool.panel.DecryptSelection()->UpdateSelectionCount();
        tool.Next();
        tool.Type("FlatEditDecryptPassword", "Grüße€ ?"); // what Windows-1252 would have made of it
        tool.Next();
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"failed"});
        // ReasonOf returns the text stored for the row, and it names the sealed format and the
        // container path.
        QCOMPARE(ui::ReasonOf(tool.Find<QTreeWidget>("ListViewDecryptExecuting")->topLevelItem(0)),
                 QString::fromStdString("Wrong password for sealed container \"" + container + "\"."));
        // A failed decryption leaves the container in place, so the next attempt below can use it.
        QVERIFY(FileExists(container));

        // A fresh operation is needed to get back to the action page after a run that ended in
        // failure.
        tool.Next();
        tool.Find<QRadioButton>("FlatRadioButtonCryptDecrypt")->setChecked(true);
        tool.Next();
        tool.panel.DecryptSelection()->AddPath(container);
        tool.panel.DecryptSelection()->UpdateSelectionCount();
        tool.Next();
        tool.Type("FlatEditDecryptPassword", "Grüße€ 𝄞");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewDecryptExecuting"), QStringList{"ok"});
        QCOMPARE(TempDir::read(dir / "daten/a.txt"), std::string("Alpha"));
    }

    // Opening the running tool again stops the run before its next file and
    // shows page 1, whose Next waits for the old loop; page 1 clearing the
    // cancel flag for work of its own does not revive that loop.
    void reopeningTheToolDuringARunStopsIt()
    {
        TempDir dir;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            dir.write(std::string("daten/") + name, name);
        Tool tool;
        auto* list = tool.Find<QTreeWidget>("ListViewEncryptExecuting");
        bool reopened = false;
        bool nextWhileRunning = true;
        QString pageWhileRunning;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, &tool.panel, [&] {
            // The hook waits until the first row carries a mark, so the reopening lands between
            // files and never during one.
            if (reopened || list->topLevelItemCount() == 0 || ui::MarkOf(list->topLevelItem(0)) == ui::kMarkNone)
                return;
            reopened = true;
            // Both flag clears come after the run has begun, so the run must notice the reopening
            // by another way than the flag staying set.
            tool.cancel = false; // the window clears the flag of the tool it opens
            tool.panel.ActivateFromWindow();
            tool.cancel = false; // a folder read into page 1's list
            pageWhileRunning = tool.Page();
            nextWhileRunning = tool.panel.NextButton()->isEnabled();
            // The Next slot is called directly, because the button is disabled while the old loop
            // runs.
            tool.panel.LMDMMButtonCryptNextClick(); // nothing starts beside the old loop
        });
        watcher.start(0);
        tool.EncryptTicked({dir / "daten"});
        watcher.stop();

        QVERIFY(reopened);
        QCOMPARE(pageWhileRunning, QStringLiteral("TrsPanelCrypt"));
        QVERIFY(!nextWhileRunning);
        // Only the first file was done; the reopening stopped the loop before the second.
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), (QStringList{"ok", "none", "none"}));
        std::size_t containers = 0;
        for (const DirEntry& entry : ListDirectory(dir / "daten/", "*", ListWhat::Everything))
            containers += entry.name.ends_with(".dvc");
        QCOMPARE(containers, std::size_t{1});
        // Three entries remain: the one container and the two untouched originals.
        QCOMPARE(ListDirectory(dir / "daten/", "*", ListWhat::Everything).size(), std::size_t{3});
        // Page 1 looks like page 1 and goes on once the loop has ended.
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelCrypt"));
        QCOMPARE(tool.panel.BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(tool.panel.NextButton()->isEnabled());
        // Once the old loop has returned, page 1 works normally and Next leads to the encrypt
        // selection.
        QVERIFY(!tool.panel.IsRunning());
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelEncrypt1"));
    }

    // Opened again while the files are still being collected: the run ends
    // without a file touched and page 1 keeps its own captions.
    void reopeningWhileCollectingShowsPageOne()
    {
        TempDir dir;
        dir.write("daten/a.txt", "Alpha");
        Tool tool;
        tool.panel.Activate();
        tool.Next();
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        tool.Type("FlatEditEncryptPassword", "pw");
        tool.Type("FlatEditEncryptPasswordRepeat", "pw");
        // The run pumps its first events before it collects.
        QTimer::singleShot(0, &tool.panel, [&tool] {
            tool.cancel = false;
            // Reopening happens before collection has finished, so no row is ever marked and no
            // file is touched.
            tool.panel.ActivateFromWindow();
        });
        tool.Next();
        QCOMPARE(tool.Page(), QStringLiteral("TrsPanelCrypt"));
        QCOMPARE(tool.panel.NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(tool.panel.NextButton()->isEnabled());
        QCOMPARE(tool.panel.BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(!tool.panel.BackButton()->isEnabled());
        QVERIFY(!tool.panel.IsRunning());
        QCOMPARE(TempDir::read(dir / "daten/a.txt"), std::string("Alpha"));
        QVERIFY(!FileExists(dir / "daten/a.txt.dvc"));
    }

    // The output folder chosen in the folder browser is the folder of that
    // name, also when the name is not valid UTF-8; two names that look the
    // same in the dialog are not guessed between.
    void outputFolderFromTheBrowserKeepsItsBytes()
    {
        TempDir dir;
        dir.write("daten/a.txt", "Alpha");
        // The folder names are not valid UTF-8. The two "zwei" folders differ only in their last
        // byte, so their display forms can coincide.
        const std::string out = dir.mkdir("aus\xe9");
        dir.mkdir("zwei\xe8");
        dir.mkdir("zwei\xe9");
        Tool tool;
        tool.panel.Activate();
        tool.Next();
        tool.panel.ShellTree()->SetChecked(dir / "daten", true);
        tool.Next();
        tool.Find<QRadioButton>("FlatRadioButtonEncryptCopies")->setChecked(true);
        auto* field = tool.Find<QLineEdit>("ElFolderNameEditEncrypt");
        auto* browse = tool.Find<QToolButton>("ButtonFolderEncrypt");

        // TestHooks answers the folder dialog from its queue and records every message shown. The
        // count taken here lets the next click prove that exactly one message appeared.
        const qsizetype messages = ui::TestHooks().shownMessages.size();
        ui::TestHooks().folders.push_back(Q(dir / "zwei\xe9"));
        // The dialog answers with a display name that fits more than one folder, so the browse
        // button shows a message instead of guessing.
        browse->click();
        QCOMPARE(ui::TestHooks().shownMessages.size(), messages + 1);
        QVERIFY(ui::TestHooks().shownMessages.last().startsWith(QStringLiteral("Der Ordner lässt sich nicht")));

        ui::TestHooks().folders.push_back(Q(out));
        browse->click();
        // The unambiguous folder is taken, and the field shows its display form.
        QCOMPARE(field->text(), Q(out));
        tool.Type("FlatEditEncryptPassword", "pw");
        tool.Type("FlatEditEncryptPasswordRepeat", "pw");
        tool.Next();
        QCOMPARE(tool.Marks("ListViewEncryptExecuting"), QStringList{"ok"});
        // The container lands in the folder with the exact original bytes in its name.
        QVERIFY(FileExists(out + "a.txt.dvc"));
        QVERIFY(!FolderExists(dir / "aus\xEF\xBF\xBD/")); // no folder of the shown name
    }
};

// The macro supplies main for this test class, and the generated moc file is included so that
// Q_OBJECT works in this .cpp.
DORVANE_PANEL_TEST_MAIN(CryptPanelTest)
#include "CryptPanelTest.moc"
