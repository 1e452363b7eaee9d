// A running system made of tables, for the placeholder grammar's tests.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/text.h"
#include "definition/placeholder_grammar.h"

namespace placeholder_test {

using definition::LocalTime;
using definition::PlaceholderInputs;
using definition::RegistryRoot;

// Each read is recorded with its arguments as the grammar passed them, case included. The
// defaulted comparison lets tests check the whole list of reads with EXPECT_EQ.
struct RegistryRead {
    RegistryRoot root;
    std::wstring key, valueName;
    bool operator==(const RegistryRead&) const = default;
};

// Answers come from the public tables below. Sets and maps are looked up with upper-cased keys, so
// a test must fill them in upper case, while the grammar may use any case.
class FakeValues : public definition::PlaceholderValues {
public:
    std::wstring designated = L"C:\\Temp\\KVXTF1-1";
    // Counts calls to DesignatedTempFolder, so tests can tell how often the folder was asked for.
    int designatedCalls = 0;
    // Fields run year, month, day, hour, minute, second, giving 2024-03-07 09:05:02.
    LocalTime now{2024, 3, 7, 9, 5, 2};
    std::wstring currentUser = L"HOST\\Admin";
    std::wstring loggedOnUser = L"HOST\\Ann";
    // Keyed by the shell's CSIDL number. A number not listed gives an empty string.
    std::map<int, std::wstring> special;
    std::set<std::wstring> existing;  // upper-cased
    std::set<std::wstring> writable;  // upper-cased
    // Each folder asked about by CanCreateFiles, in the case it was given, whatever the answer.
    std::vector<std::wstring> writeTests;
    // Keyed by root, upper-cased key and upper-cased value name. A stored empty string is distinct
    // from an absent entry.
    std::map<std::tuple<RegistryRoot, std::wstring, std::wstring>, std::wstring> registry;  // upper-cased key, name
    std::vector<RegistryRead> registryReads;
    std::map<std::wstring, std::wstring> environment;  // upper-cased names

    std::wstring DesignatedTempFolder() override {
        ++designatedCalls;
        return designated;
    }
    LocalTime Now() override { return now; }
    // A German-style short date and an English-style time tell them apart
    // from the standard forms.
    std::wstring DateText(const LocalTime& t) override {
        // With the default time this gives "7.3.2024".
        return std::to_wstring(t.day) + L"." + std::to_wstring(t.month) + L"." + std::to_wstring(t.year);
    }
    std::wstring TimeText(const LocalTime& t) override {
        // With the default time this gives "9:05 AM".
        return std::to_wstring(t.hour) + L":0" + std::to_wstring(t.minute) + L" AM";
    }
    std::wstring CurrentUser() override { return currentUser; }
    std::wstring LoggedOnUser() override { return loggedOnUser; }
    std::wstring SpecialFolder(int csidl) override {
        auto it = special.find(csidl);
        return it == special.end() ? std::wstring() : it->second;
    }
    bool FolderExists(const std::wstring& folder) override {
        return existing.count(base::UpperCase(folder)) > 0;
    }
    bool CanCreateFiles(const std::wstring& folder) override {
        // The folder is recorded before the answer, so refusals show up in writeTests too.
        writeTests.push_back(folder);
        return writable.count(base::UpperCase(folder)) > 0;
    }
    std::optional<std::wstring> ReadRegistry(RegistryRoot root, const std::wstring& key,
                                             const std::wstring& valueName) override {
        // Recorded before the lookup, so reads of absent values are listed as well.
        registryReads.push_back({root, key, valueName});
        auto it = registry.find({root, base::UpperCase(key), base::UpperCase(valueName)});
        // An absent value gives nullopt, not an empty string.
        if (it == registry.end()) return std::nullopt;
        return it->second;
    }
    std::wstring Environment(const std::wstring& name) override {
        auto it = environment.find(base::UpperCase(name));
        // An unset variable gives an empty string.
        return it == environment.end() ? std::wstring() : it->second;
    }
};

// The inputs of a 64-bit Windows 10 system with the package on drive D:. Program Files and Common
// Files are the x86 folders.
inline PlaceholderInputs StandardInputs() {
    PlaceholderInputs in;
    in.WindowsFolder = L"C:\\WINDOWS";
    in.SystemFolder = L"C:\\WINDOWS\\system32";
    in.SystemFolder32 = L"C:\\WINDOWS\\SysWOW64";
    in.SetupFolder = L"D:\\Pkg";
    in.TempFolder = L"C:\\Temp";
    in.FontsFolder = L"C:\\WINDOWS\\Fonts";
    in.ProgramFilesFolder = L"C:\\Program Files (x86)";
    in.CommonFilesFolder = L"C:\\Program Files (x86)\\Common Files";
    in.OsMajor = 10;
    return in;
}

}  // namespace placeholder_test
