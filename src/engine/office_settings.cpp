/*
 * Queues Access trusted-location and Office first-run registry statements onto the state's
 * create-key and set-value lists instead of writing the registry. Existing keys are only read, to
 * pick free location numbers and to skip first-run keys already present. AddOfficeRegistryLines is
 * the entry point: it picks which Access versions get locations and which get first-run values.
 * That choice comes from the prerequisite flags, the required Access version text, or the version
 * list recorded by the old installation.
 */
#include "engine/office_settings.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text.h"
#include "engine/file_associations.h"
#include "engine/registry.h"

namespace engine {

namespace {

std::wstring OfficeKey(const std::wstring& version) { return L"SOFTWARE\\Microsoft\\Office\\" + version; }

// A key exists in the given view; the view in effect comes back after.
bool KeyExistsInView(RunState& s, HKEY root, const std::wstring& key, int view) {
    // SelectRegistryAccess takes only a 64-bit-or-not flag, so the current view is reduced to that
    // flag before the probe and handed back unchanged after it.
    const bool was64 = s.RegistryAccess.width == 64;
    engine::SelectRegistryAccess(s, view == 64);
    const bool exists = engine::KeyExists(s, root, key);
    engine::SelectRegistryAccess(s, was64);
    return exists;
}

}  // namespace

void AddAccessTrustedLocation(RunState& s, const std::wstring& version) {
    // The install folder is always the first location. The optional extra folder is trimmed and
    // loses its trailing backslash because exactly one backslash is appended when Path is written
    // below.
    std::vector<std::wstring> locations{s.InstallFolder};
    if (!base::Trim(s.AccessTl).empty()) locations.push_back(base::WithoutTrailingBackslash(base::TrimmedCopy(s.AccessTl)));

    struct Hive {
        const wchar_t* name;
        HKEY root;
        int view;
    };
    // The current user's entry uses the view now in effect. A machine-wide scope (InstallScope 1)
    // adds the machine key in both the 32-bit and the 64-bit view, each numbered on its own.
    std::vector<Hive> hives{{L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, s.RegistryAccess.width}};
    if (s.InstallScope == 1) {
        hives.push_back({L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, 32});
        hives.push_back({L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, 64});
    }
    const std::wstring trusted = OfficeKey(version) + L"\\Access\\Security\\Trusted Locations";
    for (const Hive& hive : hives) {
        // Numbering restarts per hive and view, but within one it only grows, so two locations
        // never share a number even though neither key exists yet. Example: Location1 is taken by
        // another program, so the install folder gets Location2 and the extra folder's search
        // starts at 3.
        int n = 0;
        bool network = false;
        for (const std::wstring& location : locations) {
            // The next free number in the view the statements write to: a
            // location another program keeps in that view is never taken over.
            do ++n;
            while (KeyExistsInView(s, hive.root, trusted + L"\\Location" + std::to_wstring(n), hive.view));
            const std::wstring key = std::wstring(hive.name) + L"\\" + trusted + L"\\Location" + std::to_wstring(n);
            s.items.CreateKeyStatements.push_back(CreateKeyStatement(key, hive.view));
            // AllowNetworkLocations is set at most once per hive and view, on the
            // trusted-locations key itself, and only when a location starts with two backslashes.
            if (base::StartsWithNoCase(location, L"\\\\") && !network) {
                network = true;
                s.items.SetKeyValueStatements.push_back(SetValueStatement(std::wstring(hive.name) + L"\\" + trusted,
                                                                          L"AllowNetworkLocations", L"1", true, false,
                                                                          hive.view));
            }
            s.items.SetKeyValueStatements.push_back(SetValueStatement(key, L"Path", location + L"\\", false, false, hive.view));
            s.items.SetKeyValueStatements.push_back(
                SetValueStatement(key, L"Description", s.ProgramName + s.VersionSuffix, false, false, hive.view));
            s.items.SetKeyValueStatements.push_back(SetValueStatement(key, L"AllowSubfolders", L"1", true, false, hive.view));
        }
    }
}

void AddOfficeFirstRun(RunState& s, const std::wstring& version) {
    s.log.Write(L"");
    s.log.WriteEvent(L" - Added Office First Run info for version " + version +
                                  L" to be installed during Registry operations later.");
    s.log.Write(L"");
    // The version goes in with a trailing comma. An upgrade later splits this list on commas to
    // write the values again.
    s.OfficeFirstRunAdded += version + L",";
    const int view = s.RegistryAccess.width;
    const std::wstring office = OfficeKey(version);
    for (const wchar_t* part : {L"\\Common\\General", L"\\FirstRun", L"\\Common\\PTWatson"}) {
        // Each key is checked in the current user's hive in the current view. Only missing keys
        // get a create statement.
        if (!engine::KeyExists(s, HKEY_CURRENT_USER, office + part))
            s.items.CreateKeyStatements.push_back(CreateKeyStatement(L"HKEY_CURRENT_USER\\" + office + part, view));
    }
    const std::pair<const wchar_t*, std::pair<const wchar_t*, const wchar_t*>> values[] = {
        {L"\\Common\\General", {L"ShownFirstRunOptin", L"1"}},
        {L"\\Common", {L"qmenable", L"0"}},
        {L"\\Common\\PTWatson", {L"PTWOptIn", L"0"}},
        {L"\\FirstRun", {L"disablemovie", L"1"}},
    };
    for (const auto& [part, value] : values)
        s.items.SetKeyValueStatements.push_back(SetValueStatement(L"HKEY_CURRENT_USER\\" + office + part, value.first,
                                                                  value.second, true, true, view));
}

void AddOfficeRegistryLines(RunState& s) {
    if (s.AddAccessTrustedLocations) {
        // Each listed version from 12.0 to 18.0 gets its own locations, whether or not that
        // version of Access is installed.
        for (const wchar_t* version : {L"12.0", L"14.0", L"15.0", L"16.0", L"17.0", L"18.0"})
            AddAccessTrustedLocation(s, version);
        s.log.Write(L"");
        s.log.WriteEvent(L" - Added Access Trusted Location info for all versions from 2007 and greater to "
                                  L"be installed during Registry operations later.");
        s.log.Write(L"");
    }
    if (!s.AccessOfficeFirstRun) return;
    // 2016, 2019 and 2021 share one version: its values are added once.
    std::vector<std::wstring> added;
    // addOnce drops empty versions and versions already added, so the comma split below and shared
    // year mappings never write a version twice.
    const auto addOnce = [&](const std::wstring& version) {
        if (version.empty() || std::find(added.begin(), added.end(), version) != added.end()) return;
        added.push_back(version);
        AddOfficeFirstRun(s, version);
    };
    if (s.RequiredAccessVersion.empty()) {
        // Removing the old version takes its first-run values away: an
        // upgrade writes them again for the versions it had them for.
        if (!s.AccessOfficeFirstRunOnUpg) return;
        // Example: "16.0,14.0," splits into "16.0", "14.0" and a final empty piece that addOnce
        // drops. An empty list yields one empty piece, so nothing is added.
        std::size_t start = 0;
        while (start <= s.old.accessFirstRunAdded.size()) {
            std::size_t end = s.old.accessFirstRunAdded.find(L',', start);
            if (end == std::wstring::npos) end = s.old.accessFirstRunAdded.size();
            addOnce(base::TrimmedCopy(std::wstring_view(s.old.accessFirstRunAdded).substr(start, end - start)));
            start = end + 1;
        }
        return;
    }
    const std::wstring& wanted = s.RequiredAccessVersion;
    // If any found Office version appears anywhere inside the required text, that Access counts as
    // present and no first-run values are added.
    const bool alreadyThere = std::any_of(s.OfficeVersionsFound.begin(), s.OfficeVersionsFound.end(),
                                          [&](const std::wstring& found) {
                                              return !found.empty() && wanted.find(found) != std::wstring::npos;
                                          });
    if (alreadyThere) return;
    // Each year found in the required text maps to its version. Example: "2016 or 2019" matches
    // two years, but both map to 16.0, so its values are written once.
    const std::pair<const wchar_t*, const wchar_t*> years[] = {
        {L"2007", L"12.0"}, {L"2010", L"14.0"}, {L"2013", L"15.0"},
        {L"2016", L"16.0"}, {L"2019", L"16.0"}, {L"2021", L"16.0"}};
    for (const auto& [year, version] : years)
        if (wanted.find(year) != std::wstring::npos) addOnce(version);
}

}  // namespace engine
