// Builds a small setup definition out of item sections and parses it, the way
// the startup hands the lines and section bounds to the item parser.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "definition/install_items.h"

namespace items_test {

using definition::ItemSections;
using definition::SectionBounds;

// A file line every definition needs (an <INSTALL> without files is an error).
inline const wchar_t kAnyFileLine[] = L"\\files\\any.txt<TO><PROGRAMFOLDER>\\any.txt";

// Lines begin with a three-line <PROGRAMINFO> block. Each adder appends a section to them and
// records its bounds, and Parse hands lines, bounds and context to the parser. Messages the parser
// shows are collected in shownMessages.
struct ItemsDefinition {
    std::vector<std::wstring> lines{L"<PROGRAMINFO>", L"NAME:Test", L"</PROGRAMINFO>"};
    ItemSections sections;
    definition::ItemsContext context;
    std::vector<std::wstring> shownMessages;

    // Every expected source path starts with this setup folder, and the system-folder wildcard
    // checks compare with SystemFolder.
    ItemsDefinition() {
        context.SetupFolder = L"C:\\Pkg";
        context.SystemFolder = L"C:\\Windows\\system32";
        context.LanguageName = L"English";
    }

    // Traced for a first section with two content lines: blank at index 3, tag at 4, start 5,
    // content at 5 and 6, closing tag at 7, end 8. Calling the same adder twice keeps the earlier
    // block in lines but points the bounds at the later one.
    ItemsDefinition& Add(SectionBounds ItemSections::*which, const std::wstring& tag,
                         const std::vector<std::wstring>& content) {
        lines.push_back(L"");
        lines.push_back(L"<" + tag + L">");
        (sections.*which).start = static_cast<int>(lines.size());
        lines.insert(lines.end(), content.begin(), content.end());
        lines.push_back(L"</" + tag + L">");
        (sections.*which).end = static_cast<int>(lines.size());
        return *this;
    }

    ItemsDefinition& Install(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::Install, L"INSTALL", c);
    }
    ItemsDefinition& UpgradeFiles(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::UpgradeFiles, L"UPGRADEFILES", c);
    }
    ItemsDefinition& Links(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::Links, L"LINKS", c);
    }
    ItemsDefinition& Registry(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::Registry, L"REGISTRY", c);
    }
    ItemsDefinition& UninstallFiles(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::UninstallFiles, L"UNINSTALLFILES", c);
    }
    ItemsDefinition& UninstallRegistry(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::UninstallRegistry, L"UNINSTALLREGISTRY", c);
    }
    ItemsDefinition& Disclaimer(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::Disclaimer, L"DISCLAIMER", c);
    }
    ItemsDefinition& RunPrograms(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::RunPrograms, L"RUNPROGRAMS", c);
    }
    ItemsDefinition& UninstallRunPrograms(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::UninstallRunPrograms, L"UNINSTALLRUNPROGRAMS", c);
    }
    ItemsDefinition& PublisherInfo(const std::vector<std::wstring>& c) {
        return Add(&ItemSections::PublisherInfo, L"PUBLISHERINFO", c);
    }

    definition::InstallItems Parse() {
        // Start stays 0 only when no <INSTALL> was added, since Add always sets it past the
        // header. The default section goes last, so the line numbers of sections added earlier
        // stay as the tests expect.
        if (sections.Install.start == 0) Install({kAnyFileLine});
        // The callback captures this, so it may only run while the fixture is alive; it is set
        // again on every call.
        context.showMessage = [this](const std::wstring& m) { shownMessages.push_back(m); };
        return definition::ParseInstallItems(lines, sections, context);
    }

    // The error that ends the run, or nothing when parsing succeeds.
    std::optional<definition::ItemsError> ParseError() {
        // Only ItemsError is caught and returned; any other exception still fails the test, and a
        // successful result is discarded.
        try {
            Parse();
        } catch (const definition::ItemsError& e) {
            return e;
        }
        return std::nullopt;
    }
};

}  // namespace items_test
