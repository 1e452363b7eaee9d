// How an upgrade decides to carry the user's files: the items' places,
// the first decisions on them, the old records an upgrade reads and the
// edit of one record's lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/old_record_edit.h"
#include "engine/upgrade_items.h"
#include "engine/upgrade_virtual_store.h"
#include "log_lines.h"

namespace {

using definition::FileItem;
using definition::UpgradeFileItem;
using definition::UpgradeMode;

// Builds an upgrade item from From and To alone. Every other field keeps its default, so a case
// that no rule decides expects Mode Undecided.
UpgradeFileItem Item(std::wstring from, std::wstring to) {
    UpgradeFileItem item;
    item.From = std::move(from);
    item.To = std::move(to);
    return item;
}

// Builds an install item. noUpgrade 1 stands for a file marked "<NOUPGRADE>", and a decision may
// turn it into 2.
FileItem Install(std::wstring source, std::wstring target, int noUpgrade = 0) {
    FileItem item;
    item.SourcePath = std::move(source);
    item.TargetPath = std::move(target);
    item.NoUpgrade = noUpgrade;
    return item;
}

using log_lines::Has;
using log_lines::Joined;

TEST(UpgradeItems, NamesMatchPatternsInAnyCase) {
    // Matching ignores case and must cover the whole name. "today.log.txt" fails "*.log", "?"
    // takes exactly one character so "doc17.usr" fails, and "*.*" takes "README" even though it
    // has no dot.
    const struct {
        const wchar_t *pattern, *name;
        bool matches;
    } cases[] = {
        {L"*.log", L"today.LOG", true}, {L"*.log", L"today.log.txt", false}, {L"*.*", L"README", true},
        {L"doc?.usr", L"doc7.usr", true}, {L"doc?.usr", L"doc17.usr", false}, {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYbZ", false}, {L"*", L"anything", true},
    };
    // In "aXbYbZc" the last "*" of "a*b*c" has to take "YbZ", a "b" included, before the closing
    // "c". "aXbYbZ" fails because nothing is left to match that "c".
    for (const auto& c : cases)
        EXPECT_EQ(engine::NameMatches(c.pattern, c.name), c.matches) << c.pattern << L" " << c.name;
}

TEST(UpgradeItems, AnItemsPlacesAndWhetherItStaysInOnePlace) {
    // Each case pairs an item with the source folder, pattern, target folder and recursive flag
    // that ShapeOf should find, and with whether the item stays in one place.
    const struct {
        UpgradeFileItem item;
        const wchar_t *sourceFolder, *pattern, *targetFolder;
        bool recursive, onePlace;
    } cases[] = {
        {Item(L"C:\\P\\data.txt", L"C:\\P\\DATA.TXT"), L"C:\\P", L"", L"C:\\P", false, true},
        {Item(L"C:\\Old\\data.txt", L"C:\\New\\data.txt"), L"C:\\Old", L"", L"C:\\New", false, false},
        {Item(L"C:\\P\\work\\*.usr", L"C:\\P\\work"), L"C:\\P\\work", L"*.usr", L"C:\\P\\work", false, true},
        {Item(L"C:\\P\\work\\*.usr", L"C:\\P\\work\\*.*"), L"C:\\P\\work", L"*.usr", L"C:\\P\\work", false, true},
        {Item(L"C:\\P\\Projects\\*.*<RECURSIVE>", L"C:\\Q\\Projects\\"), L"C:\\P\\Projects", L"*.*", L"C:\\Q\\Projects",
         true, false},
    };
    for (const auto& c : cases) {
        // ShapeOf splits From into a folder and a pattern, leaving the pattern empty for a single
        // file. It strips "<RECURSIVE>" into the flag and reduces To to a folder: a file name, a
        // "*.*" or a trailing separator is dropped.
        const engine::UpgradeItemShape shape = engine::ShapeOf(c.item);
        SCOPED_TRACE(testing::PrintToString(engine::UpgradeItemText(c.item)));
        EXPECT_EQ(shape.sourceFolder, c.sourceFolder);
        EXPECT_EQ(shape.pattern, c.pattern);
        EXPECT_EQ(shape.targetFolder, c.targetFolder);
        EXPECT_EQ(shape.recursive, c.recursive);
        // The comparison ignores case, so "C:\P\DATA.TXT" is the same place as "C:\P\data.txt".
        // The recursive item moves from P to Q and so does not stay in one place.
        EXPECT_EQ(engine::StaysInOnePlace(c.item), c.onePlace);
    }
}

// Before the old records are read: force copy, a version left installed and
// an install item that could write where the item's files stay send it
// through the temporary area; a "<NOUPGRADE>" file goes where the user's
// data is carried over when that data is there.
TEST(UpgradeItems, TheFirstDecisions) {
    // Only this path exists on the simulated disk (see the exists rule below), so "gone.txt" in
    // the cases stands for user data that is missing.
    const std::wstring data = L"C:\\P\\Data\\notes.txt";
    // noUpgrade is the install item's flag expected after the call. logged is a line the log must
    // hold; an empty one requires an empty log.
    const struct {
        const char* what;
        UpgradeFileItem item;
        FileItem install;
        bool forceCopy, leaveOld;
        UpgradeMode mode;
        int noUpgrade;
        std::wstring logged;
    } cases[] = {
        {"nothing in its folder", Item(data, data), Install(L"S\\app.exe", L"C:\\P\\app.exe"), false, false,
         UpgradeMode::Undecided, 0, L""},
        {"a file installed beside it", Item(data, data), Install(L"S\\new.txt", L"C:\\P\\Data\\new.txt"), false, false,
         UpgradeMode::ThroughTemp, 0, L"potentially conflicts with an install item: " + data + L"<TO>" + data},
        {"its new copy marked <NOUPGRADE>", Item(data, data), Install(L"S\\notes.txt", data, 1), false, false,
         UpgradeMode::Undecided, 2, L""},
        {"a <NOUPGRADE> copy while the data is missing", Item(L"C:\\P\\Data\\gone.txt", L"C:\\P\\Data\\gone.txt"),
         Install(L"S\\gone.txt", L"C:\\P\\Data\\gone.txt", 1), false, false, UpgradeMode::ThroughTemp, 1, L"conflicts"},
        {"a file deeper down, item not recursive", Item(data, data), Install(L"S\\x", L"C:\\P\\Data\\Sub\\x"), false,
         false, UpgradeMode::Undecided, 0, L""},
        {"a file deeper down, item recursive", Item(L"C:\\P\\Data\\*.*<RECURSIVE>", L"C:\\P\\Data"),
         Install(L"S\\x", L"C:\\P\\Data\\Sub\\x"), false, false, UpgradeMode::ThroughTemp, 0, L"conflicts"},
        {"a recursive install above it", Item(data, data), Install(L"S\\all\\*.*<RECURSIVE>", L"C:\\P\\*.*"), false,
         false, UpgradeMode::ThroughTemp, 0, L"conflicts"},
        {"force copy", Item(data, data), Install(L"S\\app.exe", L"C:\\P\\app.exe"), true, false,
         UpgradeMode::ThroughTemp, 0, L" - Upgrade Force Copy mode set."},
        {"the old version stays", Item(data, data), Install(L"S\\app.exe", L"C:\\P\\app.exe"), false, true,
         UpgradeMode::ThroughTemp, 0, L""},
    };
    // Each case runs on fresh one-element lists, because the call changes the upgrade item's Mode
    // and the install item's NoUpgrade in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UpgradeFileItem> upgrades{c.item};
        std::vector<FileItem> installs{c.install};
        engine::ModeRules rules;
        rules.forceCopy = c.forceCopy;
        rules.leaveOld = c.leaveOld;
        rules.exists = [](const std::wstring& path) { return path == L"C:\\P\\Data\\notes.txt"; };
        // A "<NOUPGRADE>" copy of data that exists becomes 2 and gives way to the user's file
        // without deciding the item. If the data is missing, the flag stays 1 and the copy is
        // logged as a conflict. An install target in a subfolder conflicts only with a recursive
        // item, and a recursive install over the item's folder conflicts as well.
        const std::vector<std::wstring> log = engine::DecideFirstUpgradeModes(upgrades, installs, rules);
        EXPECT_EQ(installs[0].NoUpgrade, c.noUpgrade);
        EXPECT_EQ(upgrades[0].Mode, c.mode);
        if (c.logged.empty()) {
            // Both a left-installed old version and the absence of any conflict log nothing.
            EXPECT_TRUE(log.empty()) << Joined(log);
        } else {
            EXPECT_TRUE(Has(log, c.logged)) << Joined(log);
        }
    }
}

// The old program's writes below Program Files went to the user's
// VirtualStore, which mirrors the whole path below Program Files.
TEST(UpgradeItems, TheVirtualStoreCopyOfAnItemsSource) {
    // Program Files is the x86 folder here, and the old program sat below it in Vendor\App.
    const std::wstring pf = L"C:\\Program Files (x86)", old = pf + L"\\Vendor\\App";
    const std::wstring store = L"C:\\users\\u\\AppData\\Local\\VirtualStore\\";
    // These paths exist in the simulated VirtualStore; both.txt sits under both roots.
    const std::vector<std::wstring> there = {
        store + L"Program Files (x86)\\Vendor\\App\\Data\\notes.txt",
        store + L"Program Files (x86)\\Vendor\\App\\Cfg",
        store + L"Program Files\\Vendor\\App\\both.txt",
        store + L"Program Files (x86)\\Vendor\\App\\both.txt",
    };
    engine::VirtualStorePlaces places;
    places.oldFolder = old;
    places.programFiles = pf;
    // Roots are tried in this order, each joined with the source's path below Program Files, and
    // the first root that holds the file wins.
    places.roots = {store + L"Program Files", store + L"Program Files (x86)"};
    // The exists rule compares in any case, so the lower-case "users" folder still matches.
    places.exists = [&there](const std::wstring& path) {
        for (const std::wstring& p : there)
            if (base::EqualsNoCase(p, path)) return true;
        return false;
    };
    const struct {
        std::wstring source, folder, expected;  // expected empty: the source stays
    } cases[] = {
        {old + L"\\Data\\notes.txt", old, there[0]},
        {old + L"\\Cfg\\*.cfg<RECURSIVE>", old, there[1] + L"\\*.cfg<RECURSIVE>"},
        // The first root that holds the file.
        {old + L"\\both.txt", old, there[2]},
        {old + L"\\Data\\missing.txt", old, L""},
        // Only the old folder's files, and only below Program Files.
        {L"C:\\Elsewhere\\Data\\notes.txt", old, L""},
        {L"C:\\Apps\\App\\Data\\notes.txt", L"C:\\Apps\\App", L""},
        {pf + L"\\notes.txt", pf, L""},
    };
    for (const auto& c : cases) {
        // The same places serve every case, so each case sets its own old folder.
        places.oldFolder = c.folder;
        // A pattern source has only its folder looked up, and keeps its pattern and "<RECURSIVE>"
        // after the mapped folder. A source outside the old folder, an old folder outside Program
        // Files, or Program Files itself as the old folder yields nothing.
        const auto copy = engine::VirtualStoreSource(c.source, places);
        EXPECT_EQ(copy.value_or(L""), c.expected) << testing::PrintToString(c.source);
    }
}

TEST(OldRecords, TheRecordsARemovalReads) {
    const struct {
        const wchar_t* line;
        const wchar_t* record;
    } lines[] = {
        {L"C:\\Program Files\\App\\Uninstall-App.exe C:\\Program Files\\App\\KVXun1.dat /AUTO",
         L"C:\\Program Files\\App\\KVXun1.dat"},
        {L"\"C:\\P\\Uninstall-App.EXE\" \"C:\\P\\kvxun2.DAT\" /AUTO", L"C:\\P\\kvxun2.DAT"},
        {L"C:\\P\\tool.exe /clean C:\\P\\data.dat", nullptr},
        {L"C:\\P\\KVXun1.dat", nullptr},
    };
    for (const auto& c : lines) {
        // Only the line that runs the uninstaller names a record. The path after the executable is
        // taken whether quoted or not, spaces and all, in any case and without "/AUTO". Another
        // program's line or a bare record path yields none.
        const auto record = engine::RecordRunBy(c.line);
        EXPECT_EQ(record.value_or(L"(none)"), c.record ? c.record : L"(none)") << c.line;
    }

    // The old record runs two patches' removals; one of them runs the other
    // again and one that is gone.
    const std::wstring run = L"C:\\P\\Uninstall-App.exe ";
    // KVXun.dat runs patches 1 and 2. Patch 1 runs patch 2 again, written in lower case, and
    // KVXun9.dat, which the reader cannot find. Patch 2 runs KVXun.dat back, closing a cycle.
    const std::map<std::wstring, std::vector<std::wstring>> files = {
        {L"C:\\P\\KVXun.dat",
         {L"<MISCELLANEOUS>", L"OVFOLDERNUM:2", L"</MISCELLANEOUS>", L"<RUNPROGRAMS>",
          run + L"C:\\P\\KVXun1.dat /AUTO", run + L"C:\\P\\KVXun2.dat /AUTO", L"</RUNPROGRAMS>"}},
        {L"C:\\P\\KVXun1.dat",
         {L"OVFOLDERNUM:2", L"<RUNPROGRAMS>", run + L"C:\\P\\kvxun2.dat /AUTO", run + L"C:\\P\\KVXun9.dat /AUTO",
          L"</RUNPROGRAMS>"}},
        {L"C:\\P\\KVXun2.dat", {L"OVFOLDERNUM:5", L"<RUNPROGRAMS>", run + L"C:\\P\\KVXun.dat /AUTO", L"</RUNPROGRAMS>"}},
    };
    const engine::AffectedRecords affected =
        engine::FindAffectedRecords(L"C:\\P\\KVXun.dat", [&files](const std::wstring& path) {
            const auto found = files.find(path);
            return found == files.end() ? std::nullopt : std::optional(found->second);
        });
    // Each record appears once, in the order it was first reached, so the cycle back to KVXun.dat
    // adds nothing.
    EXPECT_EQ(affected.paths, (std::vector<std::wstring>{L"C:\\P\\KVXun.dat", L"C:\\P\\KVXun1.dat", L"C:\\P\\KVXun2.dat"}));
    // Backup folder numbers come from the OVFOLDERNUM lines. 2 appears in two records and is
    // listed once, before 5.
    EXPECT_EQ(affected.backupFolders, (std::vector<int>{2, 5}));
}

TEST(OldRecords, TheEngineVersionInTheHeader) {
    const struct {
        const wchar_t* line;
        int major, minor;
        bool keeps;
    } cases[] = {
        {L"*(Created with KVX Setup 8.2 - www.kvxsetup.example)               *", 8, 2, true},
        {L"*(Created with KVX Setup 8.1 - www.kvxsetup.example)               *", 8, 1, false},
        {L"*(Created with KVX Setup 12.0 - www.kvxsetup.example)              *", 12, 0, true},
        {L"*(Created with KVX Setup 7.9 - x)*", 7, 9, false},
    };
    for (const auto& c : cases) {
        const auto version = engine::VersionInHeader(c.line);
        ASSERT_TRUE(version.has_value()) << c.line;
        EXPECT_EQ(version->major, c.major);
        EXPECT_EQ(version->minor, c.minor);
        // Versions compare as numbers, not text: 12.0 counts as newer than 8.2 even though "12"
        // sorts before "8" as text. 8.1 and 7.9 fall below 8.2 and know no KEEP: lines.
        EXPECT_EQ(engine::KnowsKeepLines(*version), c.keeps);
    }
    // A header without "Created with", or without a number after the setup's name, gives no
    // version.
    EXPECT_FALSE(engine::VersionInHeader(L"*For App 1.0                          *").has_value());
    EXPECT_FALSE(engine::VersionInHeader(L"*(Created with KVX Setup - x)").has_value());
}

// A record of `version` whose uninstaller is C:\P\Uninstall-App.exe, with
// these file lines and one created folder.
std::vector<std::wstring> Record(const std::wstring& version, const std::vector<std::wstring>& files) {
    // The record has seven lines before the file lines and four after them: the created-folders
    // marker, one created folder named like notes.txt, the closing tag and the end line.
    std::vector<std::wstring> lines = {L"****************************************************************",
                                       L"*(Created with KVX Setup " + version + L" - www.kvxsetup.example)               *",
                                       L"CORRESPONDING_UNINSTALLER_FULLPATH:C:\\P\\Uninstall-App.exe",
                                       L"<PROGRAMINFO>", L"NAME:App", L"</PROGRAMINFO>", L"<UNINSTALLFILES>"};
    lines.insert(lines.end(), files.begin(), files.end());
    lines.insert(lines.end(), {L"--SETUPCREATEDFOLDERSFLAG--", L"C:\\P\\Data\\notes.txt", L"</UNINSTALLFILES>",
                               L"*****END OF UNINSTALL DEFINITION FILE FOR App*****"});
    return lines;
}

// The lines between <UNINSTALLFILES> and the created folders' marker.
std::vector<std::wstring> FileLines(const std::vector<std::wstring>& record) {
    // `in` turns on only after the <UNINSTALLFILES> line has been checked, so the tag itself is
    // skipped, and the marker line ends the scan before it could be pushed.
    std::vector<std::wstring> files;
    bool in = false;
    for (const std::wstring& line : record) {
        if (line == L"--SETUPCREATEDFOLDERSFLAG--") break;
        if (in) files.push_back(line);
        in = in || line == L"<UNINSTALLFILES>";
    }
    return files;
}

TEST(OldRecords, TheEditOfOneRecord) {
    const std::wstring notes = L"C:\\P\\Data\\notes.txt", app = L"C:\\P\\app.exe";
    const std::wstring a = L"C:\\P\\Cfg\\a.cfg", b = L"C:\\P\\Cfg\\b.cfg";
    const struct {
        const char* what;
        std::wstring version;
        std::vector<std::wstring> files;
        UpgradeFileItem item;
        std::vector<std::wstring> itemFiles;
        bool uninstallerThere, backedUp;
        std::vector<std::wstring> edited, carried;
        UpgradeMode mode;
        std::wstring logged;
    } cases[] = {
        {"the file's own line goes", L"8.2", {app, notes + L"<64BIT>"}, Item(notes, notes), {}, true, false, {app},
         {notes + L"<64BIT>"}, UpgradeMode::KeptByRecords, L" - Removed line (exact match): " + notes + L"<64BIT>"},
        {"a file no record lists stays all the same", L"8.2", {app}, Item(notes, notes), {}, true, false, {app}, {},
         UpgradeMode::StaysInPlace, L""},
        {"the lines of a pattern item's files go", L"8.2", {a, b, app}, Item(L"C:\\P\\Cfg\\*.cfg", L"C:\\P\\Cfg"),
         {a, b}, true, false, {app}, {a, b}, UpgradeMode::KeptByRecords,
         L" - Removed line (via upgrade *.something processing): " + b},
        {"a pattern line gets a KEEP: line", L"8.2", {L"C:\\P\\Data\\*.txt"}, Item(notes, notes), {}, true, false,
         {L"C:\\P\\Data\\*.txt", L"KEEP:" + notes}, {notes}, UpgradeMode::KeptByRecords,
         L" - Added line (via kvxun *.something processingA): KEEP:" + notes},
        {"an 8.1 record whose uninstaller is gone cannot keep", L"8.1", {L"C:\\P\\Data\\*.txt"}, Item(notes, notes), {},
         false, false, {L"C:\\P\\Data\\*.txt"}, {}, UpgradeMode::ThroughTemp,
         L"not v8.2 or greater (detected version: 8.1), thus processing mode for the following upgrade item was set "
         L"to 2 for temp method processing later: " + notes + L"<TO>" + notes},
        {"an 8.1 record whose uninstaller this setup replaces can", L"8.1", {L"C:\\P\\Data\\*.txt"}, Item(notes, notes),
         {}, true, false, {L"C:\\P\\Data\\*.txt", L"KEEP:" + notes}, {notes}, UpgradeMode::KeptByRecords, L"KEEP:"},
        {"the same pattern on both sides goes whole", L"8.2", {L"C:\\P\\Cfg\\*.cfg", app},
         Item(L"C:\\P\\Cfg\\*.cfg", L"C:\\P\\Cfg"), {a, b}, true, false, {app}, {L"C:\\P\\Cfg\\*.cfg"},
         UpgradeMode::KeptByRecords, L" - Removed line (via both upgrade/kvxun *.something processingC): "},
        {"another pattern keeps what it takes", L"8.2", {L"C:\\P\\Cfg\\a*"}, Item(L"C:\\P\\Cfg\\*.cfg", L"C:\\P\\Cfg"),
         {a, b}, true, false, {L"C:\\P\\Cfg\\a*", L"KEEP:" + a}, {a}, UpgradeMode::KeptByRecords,
         L" - Added line (via both upgrade/kvxun *.something processingC): KEEP:" + a},
        {"a backed-up file goes through the temporary area", L"8.2", {notes}, Item(notes, notes), {}, true, true,
         {notes}, {}, UpgradeMode::ThroughTemp,
         L" - An exact match was found on the following line but it was also found in an overwritefilebackups entry"},
        {"an item that moves elsewhere is left to the temporary area", L"8.2", {notes},
         Item(notes, L"C:\\New\\notes.txt"), {}, true, false, {notes}, {}, UpgradeMode::Undecided, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UpgradeFileItem> items{c.item};
        engine::RecordEditFacts facts;
        // This setup's own uninstaller is 8.2, so an older record whose uninstaller this setup
        // replaces can still get KEEP: lines.
        facts.ownUninstaller = {8, 2};
        // The old uninstaller exists exactly when the case says so, whatever path is asked.
        facts.fileExists = [&c](const std::wstring&) { return c.uninstallerThere; };
        // One list of on-disk files per upgrade item, in the order of the items.
        facts.itemFiles = {c.itemFiles};
        facts.backedUp = [&c](const std::wstring&) { return c.backedUp; };
        const std::vector<std::wstring> record = Record(c.version, c.files);
        // An exact line is removed, suffix such as "<64BIT>" included, and carried as written. A
        // pattern item's listed files lose their lines. A record pattern that takes the item's
        // file keeps its line and gains "KEEP:" plus that file. The same pattern on both sides
        // removes the record's line and carries the pattern. A backed-up file, or an 8.1 record
        // whose uninstaller is gone, sends the item through the temporary area. A moving item
        // stays Undecided.
        const engine::RecordEdit edit = engine::EditOldRecord(record, items, facts);
        EXPECT_EQ(FileLines(edit.lines), c.edited);
        EXPECT_EQ(edit.carried, c.carried);
        EXPECT_EQ(items[0].Mode, c.mode);
        if (!c.logged.empty()) {
            EXPECT_TRUE(Has(edit.log, c.logged)) << Joined(edit.log);
        }
        // Nothing outside the file lines changes; the created folders are
        // no file lines, even one named like the item.
        EXPECT_EQ(edit.lines.size() - FileLines(edit.lines).size(), record.size() - c.files.size());
        // For the first case, the record has 7 + 2 + 4 = 13 lines, 2 of them file lines; after the
        // edit 12 lines remain with 1 file line, so both sides give 11. The created folder stays
        // third from the end.
        EXPECT_EQ(edit.lines[edit.lines.size() - 3], notes);
    }
}

// A pattern line of the old records and a one-file item whose file is not
// there yet: the line would take it by its name, so it gets its KEEP: line
// all the same, logged as processingB; an uninstaller that knows no KEEP:
// lines sends it through the temporary area.
TEST(OldRecords, APatternLineKeepsAFileThatIsNotThereYet) {
    // Each case needs a one-file item whose file is not yet there.
    const std::wstring later = L"C:\\P\\Logs\\later.log", uninstaller = L"C:\\P\\Uninstall-App.exe";
    // Each literal is copied into a std::wstring, so the == below compares text rather than
    // pointers.
    for (const std::wstring version : {L"8.2", L"8.1"}) {
        SCOPED_TRACE(testing::PrintToString(version));
        std::vector<UpgradeFileItem> items{Item(later, later)};
        engine::RecordEditFacts facts;
        // This setup's uninstaller is 8.1, so replacing the old one cannot bring KEEP: lines; the
        // record's own version decides.
        facts.ownUninstaller = {8, 1};
        // Only the old uninstaller exists, and the item lists no files, so later.log is not on
        // disk.
        facts.fileExists = [&uninstaller](const std::wstring& file) { return file == uninstaller; };
        facts.itemFiles = {{}};
        facts.backedUp = [](const std::wstring&) { return false; };
        const engine::RecordEdit edit = engine::EditOldRecord(Record(version, {L"C:\\P\\Logs\\*.log"}), items, facts);
        if (version == L"8.2") {
            EXPECT_EQ(FileLines(edit.lines), (std::vector<std::wstring>{L"C:\\P\\Logs\\*.log", L"KEEP:" + later}));
            EXPECT_EQ(edit.carried, std::vector<std::wstring>{later});
            EXPECT_EQ(items[0].Mode, UpgradeMode::KeptByRecords);
            EXPECT_TRUE(Has(edit.log, L" - Added line (via kvxun *.something processingB): KEEP:" + later)) << Joined(edit.log);
        } else {
            EXPECT_EQ(FileLines(edit.lines), std::vector<std::wstring>{L"C:\\P\\Logs\\*.log"});
            EXPECT_EQ(items[0].Mode, UpgradeMode::ThroughTemp);
            EXPECT_TRUE(Has(edit.log, L" - Needed to add a KEEP directive (via kvxun *.something processingB), but the "
                                      L"Uninstaller version associated with the kvxun file was not v8.2 or greater "
                                      L"(detected version: 8.1)"))
                << Joined(edit.log);
        }
    }
}

// The result holds the old folders that equal the given folder or lie above it, outermost first
// whatever the input order. Case is ignored, names come back as stored, and folders in the third
// list are left out.
TEST(OldRecords, TheOldFoldersThatHoldAFolder) {
    const std::vector<std::wstring> old = {L"C:\\P\\Data\\Deep", L"C:\\P", L"C:\\P\\Data", L"C:\\P\\Other",
                                           L"C:\\P2"};
    EXPECT_EQ(engine::OldFoldersHolding(old, L"C:\\P\\Data\\Deep", {}),
              (std::vector<std::wstring>{L"C:\\P", L"C:\\P\\Data", L"C:\\P\\Data\\Deep"}));
    EXPECT_EQ(engine::OldFoldersHolding(old, L"C:\\p\\data", {L"C:\\P"}), std::vector<std::wstring>{L"C:\\P\\Data"});
    // "C:\P2" holds no "C:\P2x": a folder must match up to a path separator, not merely as a text
    // prefix.
    EXPECT_EQ(engine::OldFoldersHolding(old, L"C:\\P2x", {}), std::vector<std::wstring>{});
}

}  // namespace
