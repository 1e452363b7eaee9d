#include "definition/sections.h"

#include <bitset>
#include <cstdint>

#include "base/text.h"
#include "definition/definition_errors.h"

namespace definition {

const std::array<SectionTag, kSectionCount> kSectionTags = {{
    {Section::ProgramInfo, L"<PROGRAMINFO>", L"</PROGRAMINFO>"},
    {Section::PublisherInfo, L"<PUBLISHERINFO>", L"</PUBLISHERINFO>"},
    {Section::Gui, L"<GUI>", L"</GUI>"},
    {Section::UpgradeFiles, L"<UPGRADEFILES>", L"</UPGRADEFILES>"},
    {Section::Install, L"<INSTALL>", L"</INSTALL>"},
    {Section::Links, L"<LINKS>", L"</LINKS>"},
    {Section::Registry, L"<REGISTRY>", L"</REGISTRY>"},
    {Section::UninstallFiles, L"<UNINSTALLFILES>", L"</UNINSTALLFILES>"},
    {Section::UninstallRegistry, L"<UNINSTALLREGISTRY>", L"</UNINSTALLREGISTRY>"},
    {Section::Disclaimer, L"<DISCLAIMER>", L"</DISCLAIMER>"},
    {Section::Miscellaneous, L"<MISCELLANEOUS>", L"</MISCELLANEOUS>"},
    {Section::RunPrograms, L"<RUNPROGRAMS>", L"</RUNPROGRAMS>"},
    {Section::UninstallRunPrograms, L"<UNINSTALLRUNPROGRAMS>", L"</UNINSTALLRUNPROGRAMS>"},
    {Section::Prerequisites, L"<PREREQUISITES>", L"</PREREQUISITES>"},
    {Section::Distribution, L"<DISTRIBUTION>", L"</DISTRIBUTION>"},
    {Section::MsgOnStartup, L"MSGONSTARTUP:", L"/ENDMSGONSTARTUP"},
    {Section::MsgOnFolderChange, L"MSGONFOLDERCHANGE:", L"/ENDMSGONFOLDERCHANGE"},
    {Section::MsgOnSuccessEnd, L"MSGONSUCCESSEND:", L"/ENDMSGONSUCCESSEND"},
}};

SectionTable FindSections(const DefinitionLines& lines) {
    const SectionTable table = ScanSections(lines);
    for (Section required : {Section::ProgramInfo, Section::Install}) {
        const SectionBounds bounds = table[required];
        const SectionTag& tag = kSectionTags[static_cast<std::size_t>(required)];
        if (bounds.start > 0 && bounds.end == 0) throw UnclosedSectionError(bounds.start, tag.startTag, tag.endTag);
        if (bounds.start == 0 && bounds.end > 0) throw UnopenedSectionError(bounds.end, tag.startTag, tag.endTag);
        if (bounds.start == 0 || bounds.end == 0) throw MissingSectionsError();
    }
    return table;
}

namespace {

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c; }

// The text's first two letters, upper-cased, are compared ahead of the
// full comparison: most tags differ there.
bool BeginsWith(std::wstring_view text, wchar_t first, wchar_t second, std::wstring_view tag) {
    return first == tag[0] && second == tag[1] && base::StartsWithNoCase(text, tag);
}

// Whether a tag can begin with the character: '<', '/' or 'M' in either
// case.  Every character of every line is asked, so a table answers.
bool MayBeginTag(wchar_t c) {
    static constexpr auto kBegins = [] {
        std::array<bool, 0x80> begins{};
        begins[L'<'] = begins[L'/'] = begins[L'M'] = begins[L'm'] = true;
        return begins;
    }();
    return static_cast<std::uint32_t>(c) < 0x80 && kBegins[static_cast<std::uint32_t>(c)];
}

// The first two letters of every tag, upper-cased.  Most '<', '/' and 'M'
// of a line begin none, and the pair rules them out before any tag is
// compared.  The tags are ASCII, which nothing else upper-cases to.
class TagBeginnings {
public:
    TagBeginnings() {
        for (const SectionTag& tag : kSectionTags)
            for (std::wstring_view text : {tag.startTag, tag.endTag}) pairs_.set(Index(text[0], text[1]));
    }
    bool Holds(wchar_t first, wchar_t second) const {
        return first < 0x80 && second < 0x80 && pairs_.test(Index(first, second));
    }

private:
    static std::size_t Index(wchar_t first, wchar_t second) {
        return static_cast<std::size_t>(first) * 0x80 + static_cast<std::size_t>(second);
    }
    std::bitset<0x80 * 0x80> pairs_;
};

}  // namespace

SectionTable ScanSections(const DefinitionLines& lines) {
    static const TagBeginnings beginnings;
    SectionTable table;
    for (int n = 1; n <= LineCount(lines); ++n) {
        // A tag can only begin where its first letter stands ('<', '/' or
        // 'M') followed by its second, so a line is walked once instead of
        // once per tag.
        const std::wstring_view line = base::Trim(LineAt(lines, n));
        for (std::size_t at = 0; at + 1 < line.size(); ++at) {
            if (!MayBeginTag(line[at])) continue;
            const wchar_t c = AsciiUpper(line[at]);
            const wchar_t next = AsciiUpper(line[at + 1]);
            if (!beginnings.Holds(c, next)) continue;
            const std::wstring_view rest = line.substr(at);
            for (const auto& tag : kSectionTags) {
                if (BeginsWith(rest, c, next, tag.startTag)) table[tag.section].start = n;
                if (BeginsWith(rest, c, next, tag.endTag)) table[tag.section].end = n;
            }
        }
    }
    return table;
}

}  // namespace definition
