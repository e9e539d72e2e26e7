/*
 * Checks ReadSettingsFile, which turns an INI-style settings file into TSettings. A missing file
 * gives all defaults. Each key that cannot be read or is out of range falls back to its own
 * default without affecting the others.
 */
#include "app/engine/Settings.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

using namespace dorvane;
using dorvane::testing::TempDir;

TEST(SettingsFile, MissingFileGivesDefaults)
{
    TempDir dir;
    const TSettings s = ReadSettingsFile(dir / "none.conf");
    EXPECT_EQ(s.CompressionType, 1);
    EXPECT_EQ(s.CompressionPriority, 0);
    EXPECT_EQ(s.DeletionType, 0);
    EXPECT_TRUE(s.IgnoreZerofiles);
    EXPECT_TRUE(s.CheckUpdate);
    EXPECT_EQ(s.ContainerFormat, 0); // compatible
    EXPECT_TRUE(s.DeleteToTrash);
}

TEST(SettingsFile, ReadsValuesAndSpoiledValuesFallBackAlone)
{
    TempDir dir;
    const std::string path = dir.write("Dorvane.conf", "[General]\n"
                                                       "CompressionType=3\n"
                                                       "CompressionPriority=banana\n"
                                                       "DeletionType=9\n"
                                                       "IgnoreZerofiles=0\n"
                                                       "CheckUpdate=7\n"
                                                       "DeleteToTrash=0\n"
                                                       "[Other]\nCompressionType=0\n");
    const TSettings s = ReadSettingsFile(path);
    EXPECT_EQ(s.CompressionType, 3);
    EXPECT_EQ(s.CompressionPriority, 0); // garbage: default
    EXPECT_EQ(s.DeletionType, 0);        // out of range: default
    EXPECT_FALSE(s.IgnoreZerofiles);
    // CheckUpdate=7 reads as true, because any number other than 0 counts as true.
    EXPECT_TRUE(s.CheckUpdate); // any number other than 0 is true
    EXPECT_FALSE(s.DeleteToTrash);
}

TEST(SettingsFile, ContainerFormatIsCompatibleOrSealed)
{
    TempDir dir;
    // ContainerFormat takes only 0 or 1. Both an out-of-range 2 and the text "x" read as 0.
    for (const auto& [text, expected] : {std::pair{"1", 1}, std::pair{"0", 0}, std::pair{"2", 0}, std::pair{"x", 0}}) {
        // The same file is rewritten for each case, so each read sees only one value.
        const std::string path = dir.write("Dorvane.conf", std::string("[General]\nContainerFormat=") + text + "\n");
        EXPECT_EQ(ReadSettingsFile(path).ContainerFormat, expected) << text;
    }
}
