/*
 * Turns the tool's argument list into a Command without touching the machine. ParseCommand first
 * stores each option's value in a string slot, then reads -ot, then parses only the slot that the
 * chosen -actn needs, then -rec. The field strings share one "k:v;k:v" grammar that Fields splits,
 * and comma lists inside a value are split by Words. Each helper stops at the first thing it
 * refuses, says why through `problem` and returns false, and the caller stops there too.
 */
#include "command.h"

#include <cwctype>

#include "base/text.h"

namespace setacl {

namespace {

// "k:v;k:v" into its pairs, keys in lower case.
std::vector<std::pair<std::wstring, std::wstring>> Fields(const std::wstring& text) {
    // Keys are upper-cased, so "n:" and "N:" both match "N". Values keep their case and are split
    // only at the first colon, so "n:a:b" gives key N with value "a:b". A part with no colon gives
    // its key with an empty value.
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    std::size_t begin = 0;
    // The <= visits the part after a final ';' as well; for "n:x;" that part is empty after
    // trimming and is dropped, leaving one pair.
    while (begin <= text.size()) {
        std::size_t end = text.find(L';', begin);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring part = base::TrimmedCopy(std::wstring_view(text).substr(begin, end - begin));
        const std::size_t colon = part.find(L':');
        if (!part.empty())
            fields.emplace_back(base::UpperCase(part.substr(0, colon == std::wstring::npos ? part.size() : colon)),
                                colon == std::wstring::npos ? L"" : part.substr(colon + 1));
        begin = end + 1;
    }
    return fields;
}

std::vector<std::wstring> Words(const std::wstring& list) {
    std::vector<std::wstring> words;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(L',', begin);
        if (end == std::wstring::npos) end = list.size();
        std::wstring word = base::TrimmedCopy(std::wstring_view(list).substr(begin, end - begin));
        // Each word is lower-cased and empty words are dropped, so "Read, ,WRITE" gives read and
        // write.
        for (wchar_t& c : word) c = static_cast<wchar_t>(::towlower(c));
        if (!word.empty()) words.push_back(word);
        begin = end + 1;
    }
    return words;
}

// Returns false for any other text and then leaves `out` as it was.
bool ParseYesNo(const std::wstring& text, bool& out) {
    if (base::EqualsNoCase(text, L"y") || base::EqualsNoCase(text, L"yes")) return out = true, true;
    if (base::EqualsNoCase(text, L"n") || base::EqualsNoCase(text, L"no")) return out = false, true;
    return false;
}

bool ParseTrustee(const std::wstring& text, Trustee& trustee, std::wstring& problem) {
    // Keys other than N and S are passed over here, and a key given twice keeps its last value.
    for (const auto& [key, value] : Fields(text)) {
        if (key == L"N") trustee.name = value;
        else if (key == L"S") {
            if (!ParseYesNo(value, trustee.sid)) return problem = L"s: takes y or n", false;
        }
    }
    if (trustee.name.empty()) return problem = L"no trustee name (n:)", false;
    return true;
}

bool ParseAce(const std::wstring& text, AceSpec& ace, std::wstring& problem) {
    bool sawMode = false;
    for (const auto& [key, value] : Fields(text)) {
        if (key == L"N") ace.trustee.name = value;
        else if (key == L"S") {
            if (!ParseYesNo(value, ace.trustee.sid)) return problem = L"s: takes y or n", false;
        } else if (key == L"P") ace.permissions = Words(value);
        else if (key == L"M") {
            static const std::pair<const wchar_t*, AceMode> kModes[] = {
                {L"set", AceMode::Set},   {L"grant", AceMode::Grant},          {L"deny", AceMode::Deny},
                {L"revoke", AceMode::Revoke}, {L"aud_succ", AceMode::AuditSuccess}, {L"aud_fail", AceMode::AuditFailure}};
            // Cleared at each m:, so the last m: decides, and an unknown mode is refused even
            // after a good one.
            sawMode = false;
            for (const auto& [word, mode] : kModes)
                if (base::EqualsNoCase(value, word)) ace.mode = mode, sawMode = true;
            if (!sawMode) return problem = L"unknown mode " + value, false;
        } else if (key == L"W") {
            if (base::EqualsNoCase(value, L"dacl")) ace.sacl = false;
            else if (base::EqualsNoCase(value, L"sacl")) ace.sacl = true;
            else return problem = L"w: takes dacl or sacl", false;
        } else if (key != L"I") {  // inheritance words are accepted and take the object's own default
            return problem = L"unknown ACE field " + key, false;
        }
    }
    if (ace.trustee.name.empty()) return problem = L"no trustee name (n:)", false;
    if (!sawMode) return problem = L"no mode (m:)", false;
    // Revoke is exempt from both checks below: it may name either list and needs no permission
    // words. For "n:Users;p:read;m:aud_succ" with no w:, sacl stays false while auditMode is true,
    // so the spec is refused.
    const bool auditMode = ace.mode == AceMode::AuditSuccess || ace.mode == AceMode::AuditFailure;
    if (auditMode != ace.sacl && ace.mode != AceMode::Revoke)
        return problem = L"audit modes go with w:sacl, access modes with w:dacl", false;
    if (ace.permissions.empty() && ace.mode != AceMode::Revoke) return problem = L"no permission (p:)", false;
    return true;
}

bool ParseList(const std::wstring& text, Parts& parts, std::wstring& problem) {
    bool any = false;
    for (const auto& [key, value] : Fields(text)) {
        if (key == L"F") {
            if (!base::EqualsNoCase(value, L"sddl")) return problem = L"only the sddl listing format is known", false;
        } else if (key == L"W") {
            // An empty w: gives no words, so `any` stays false and the default below applies.
            for (const std::wstring& word : Words(value)) {
                if (word == L"d") parts.dacl = true;
                else if (word == L"s") parts.sacl = true;
                else if (word == L"o") parts.owner = true;
                else if (word == L"g") parts.group = true;
                else return problem = L"unknown listing part " + word, false;
                any = true;
            }
        } else {
            return problem = L"unknown listing field " + key, false;
        }
    }
    // When no part is named, the listing takes the DACL only.
    if (!any) parts.dacl = true;
    return true;
}

}  // namespace

std::optional<Command> ParseCommand(const std::vector<std::wstring>& arguments, std::wstring& problem) {
    Command c;
    std::wstring type, action, ace, list, owner, group, recursion;
    struct Option {
        const wchar_t* name;
        std::wstring* value;
    };
    const Option options[] = {{L"-on", &c.object},  {L"-ot", &type},        {L"-actn", &action},
                              {L"-ace", &ace},      {L"-lst", &list},       {L"-ownr", &owner},
                              {L"-grp", &group},    {L"-rec", &recursion},  {L"-bckp", &c.backupFile},
                              {L"-log", &c.logFile}};
    // -silent is accepted and takes no value. Every other option takes the next argument verbatim,
    // even one that starts with '-', and a repeated option keeps its last value.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (base::EqualsNoCase(arguments[i], L"-silent")) continue;
        const Option* match = nullptr;
        for (const Option& option : options)
            if (base::EqualsNoCase(arguments[i], option.name)) match = &option;
        if (match == nullptr) return problem = L"unknown argument " + arguments[i], std::nullopt;
        if (i + 1 >= arguments.size()) return problem = std::wstring(match->name) + L" needs a value", std::nullopt;
        *match->value = arguments[++i];
    }

    // The object type is checked before the action, so a bad -ot is the problem reported even when
    // -actn is bad too.
    if (base::EqualsNoCase(type, L"file")) c.type = ObjectType::File;
    else if (base::EqualsNoCase(type, L"reg")) c.type = ObjectType::Registry;
    else return problem = L"-ot takes file or reg", std::nullopt;

    if (base::EqualsNoCase(action, L"ace")) {
        c.action = Action::Ace;
        // Only the string for the chosen action is parsed; an -ace, -lst, -ownr or -grp given with
        // another action stays in its local and is never checked.
        if (!ParseAce(ace, c.ace, problem)) return std::nullopt;
    } else if (base::EqualsNoCase(action, L"setowner")) {
        c.action = Action::SetOwner;
        if (!ParseTrustee(owner, c.owner, problem)) return std::nullopt;
    } else if (base::EqualsNoCase(action, L"setgroup")) {
        c.action = Action::SetGroup;
        // The group trustee goes into the same `owner` field that setowner uses.
        if (!ParseTrustee(group, c.owner, problem)) return std::nullopt;
    } else if (base::EqualsNoCase(action, L"list")) {
        c.action = Action::List;
        if (!ParseList(list, c.parts, problem)) return std::nullopt;
    } else if (base::EqualsNoCase(action, L"restore")) {
        c.action = Action::Restore;
        if (c.backupFile.empty()) return problem = L"restore needs -bckp", std::nullopt;
    } else {
        return problem = L"-actn takes ace, setowner, setgroup, list or restore", std::nullopt;
    }
    // Restore is the only action that may leave -on empty.
    if (c.object.empty() && c.action != Action::Restore) return problem = L"no object (-on)", std::nullopt;

    // An absent -rec means no recursion, and yes is the same as cont_obj.
    if (recursion.empty() || base::EqualsNoCase(recursion, L"no")) c.recursion = Recursion::None;
    else if (base::EqualsNoCase(recursion, L"cont")) c.recursion = Recursion::Containers;
    else if (base::EqualsNoCase(recursion, L"obj")) c.recursion = Recursion::Objects;
    else if (base::EqualsNoCase(recursion, L"cont_obj") || base::EqualsNoCase(recursion, L"yes"))
        c.recursion = Recursion::Both;
    else return problem = L"-rec takes no, yes, cont, obj or cont_obj", std::nullopt;
    return c;
}

}  // namespace setacl
