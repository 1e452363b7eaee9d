// Mistakes package authors make, one per case, each in a definition that is
// sound without it: lines 1-7 are <PROGRAMINFO> (NAME: on line 2, VERSION:
// on line 3) and <INSTALL> with app.exe on line 6; a case's own lines follow
// from line 8.  The package check must name each on its line, as an error
// when Setup.exe refuses the package and a warning when Setup.exe only does
// what the author may not have meant; Setup.exe must refuse every error
// before it changes anything.
#pragma once

#include <string>
#include <vector>

namespace mistakes {

struct AuthorMistake {
    const char* what;
    std::wstring name, version, fileLine;
    std::vector<std::wstring> more;
    int line;  // 0: no problem at all
    // true: an error, so Setup.exe must refuse the package before it changes anything; false: a
    // warning, where Setup.exe goes on.
    bool fatal;
    // Text the check's message must hold; it is often only part of the message, such as the
    // misspelt word alone. It is empty for sound cases.
    const wchar_t* says;
};

inline std::vector<AuthorMistake> AuthorMistakes() {
    return {
        {"a misspelt section", L"Probe", L"1.0", L"", {L"<REGISTY>", L"CREATEKEY:HKEY_CURRENT_USER\\Software\\Probe", L"</REGISTY>"}, 8, true, L"<REGISTY> is not a section"},
        {"a misspelt statement", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"SETKEYVALU:HKEY_CURRENT_USER\\Software\\Probe<VALUE>a<TO>b", L"</REGISTRY>"}, 9, true, L"names no registry statement"},
        {"a misspelt root", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"CREATEKEY:HKEY_LOCAL_MACHIN\\Software\\Probe", L"</REGISTRY>"}, 9, true, L"HKEY_LOCAL_MACHIN is not a registry root"},
        {"a short root name", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"DELETEKEY:[64BIT]HKLM\\Software\\Probe", L"</REGISTRY>"}, 9, true, L"HKLM is not a registry root"},
        {"a value type that is not written", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\Probe<VALUE>a<TO>01<TYPE>BINARY", L"</REGISTRY>"}, 9, true, L"<TYPE>BINARY is not a value type"},
        {"a value removal without its value", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"DELETEVALUE:HKEY_CURRENT_USER\\Software\\Probe", L"</REGISTRY>"}, 9, true, L"DELETEVALUE: needs <VALUE>"},
        {"a misspelt marker of a statement", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\Probe<VALEU>a<TO>b", L"</REGISTRY>"}, 9, true, L"<VALEU> is neither a marker"},
        {"a value without <TO>, shown and skipped at install time", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\Probe<VALUE>a", L"</REGISTRY>"}, 9, false, L"SETKEYVALUE: needs <VALUE> and <TO>"},
        {"data that only looks like a marker", L"Probe", L"1.0", L"", {L"<REGISTRY>", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\Probe<VALUE>a<TO><config/>x<Config>", L"</REGISTRY>"}, 9, false, L"<Config> is neither a marker nor a placeholder"},
        {"a removal's statement misspelt", L"Probe", L"1.0", L"", {L"<UNINSTALLREGISTRY>", L"DELETKEY:HKEY_CURRENT_USER\\Software\\Probe", L"</UNINSTALLREGISTRY>"}, 9, true, L"names no registry statement"},
        {"a misspelt association marker", L"Probe", L"1.0", L"", {L"<MISCELLANEOUS>", L"FILETYPEASSOCIATE:.prb<WTIH><PROGRAMFOLDER>\\app.exe", L"</MISCELLANEOUS>"}, 9, true, L"<WTIH> is neither a marker"},
        {"an association without its program", L"Probe", L"1.0", L"", {L"<MISCELLANEOUS>", L"FILETYPEASSOCIATE:.prb", L"</MISCELLANEOUS>"}, 9, true, L"FILETYPEASSOCIATE: needs <WITH>"},
        {"a shortcut to a file the package does not install", L"Probe", L"1.0", L"", {L"<LINKS>", L"<PROGRAMFOLDER>\\apps.exe<LOCATION>DESKTOPUSER<NAME>Probe", L"</LINKS>"}, 9, false, L"is not a file the package installs"},
        {"a shortcut without a name", L"Probe", L"1.0", L"", {L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER", L"</LINKS>"}, 9, true, L"makes no shortcut"},
        {"a shortcut's name before its location", L"Probe", L"1.0", L"", {L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<NAME>Probe<LOCATION>DESKTOPUSER", L"</LINKS>"}, 9, true, L"makes no shortcut"},
        {"a misspelt shortcut marker", L"Probe", L"1.0", L"", {L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>Probe<ICN>x.ico", L"</LINKS>"}, 9, true, L"<ICN> is neither a marker"},
        {"a misspelt location word", L"Probe", L"1.0", L"", {L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPAL<NAME>Probe", L"</LINKS>"}, 9, true, L"is neither a location word"},
        {"a target without its folder", L"Probe", L"1.0", L"\\app.exe<TO>app.exe", {}, 6, true, L"is not a full path"},
        {"a misspelt folder placeholder", L"Probe", L"1.0", L"\\app.exe<TO><PROGRAMFOLDR>\\app.exe", {}, 6, true, L"<PROGRAMFOLDR>"},
        {"a special folder that does not exist", L"Probe", L"1.0", L"\\app.exe<TO><&H99>\\app.exe", {}, 6, true, L"<&H99>"},
        {"a file line without <TO>", L"Probe", L"1.0", L"\\app.exe <PROGRAMFOLDER>\\app.exe", {}, 6, true, L"names no file"},
        {"a misspelt file flag", L"Probe", L"1.0", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe<FLAGS>overwite", {}, 6, true, L"\"overwite\" in <FLAGS> is not a flag"},
        {"file flags with a blank", L"Probe", L"1.0", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe<FLAGS>overwrite, errorignore", {}, 6, true, L"without blanks"},
        {"a misspelt file marker", L"Probe", L"1.0", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe<NOUPGRAD>", {}, 6, true, L"<NOUPGRAD>"},
        {"a version with a stray letter", L"Probe", L"1.0x", L"", {}, 3, true, L"VERSION:1.0x is not a version"},
        {"a version with a leading letter", L"Probe", L"v1.2", L"", {}, 3, true, L"VERSION:v1.2 is not a version"},
        {"a version of five numbers", L"Probe", L"1.2.3.4.5", L"", {}, 3, true, L"is not a version"},
        {"an empty version", L"Probe", L"", L"", {}, 3, true, L"is not a version"},
        {"a name that cannot be a file name", L"Probe|Tools", L"1.0", L"", {}, 2, true, L"NAME:Probe|Tools holds a character"},
        {"a misspelt run marker", L"Probe", L"1.0", L"", {L"<RUNPROGRAMS>", L"<PROGRAMFOLDER>\\app.exe<NOWIAT>", L"</RUNPROGRAMS>"}, 9, true, L"<NOWIAT> is neither a marker"},
        {"a misspelt upgrade-file marker", L"Probe", L"1.0", L"", {L"<UPGRADEFILES>", L"<UPGRADEFOLDER>\\notes.txt<T0><PROGRAMFOLDER>\\notes.txt", L"</UPGRADEFILES>"}, 9, true, L"<T0> is neither a marker"},
        {"a program to run that the package does not install", L"Probe", L"1.0", L"", {L"<RUNPROGRAMS>", L"<PROGRAMFOLDER>\\setup-helper.cmd /quiet <PROGRAMFOLDER>\\app.exe<NOWAIT>", L"</RUNPROGRAMS>"}, 9, false, L"that this line starts is not a file the package installs"},
        {"a message of several lines without its end line", L"Probe", L"1.0", L"", {L"<GUI>", L"MSGONSTARTUP:Before you install:", L"close every window of Probe.", L"</GUI>"}, 9, false, L"MSGONSTARTUP: has no /ENDMSGONSTARTUP line"},
        {"an uninstall line without its folder", L"Probe", L"1.0", L"", {L"<UNINSTALLFILES>", L"settings.ini", L"</UNINSTALLFILES>"}, 9, true, L"The uninstall line settings.ini is not a full path"},
        {"a kept file with a misspelt placeholder", L"Probe", L"1.0", L"", {L"<UNINSTALLFILES>", L"KEEP:<PROGRAMFOLDR>\\data.db", L"</UNINSTALLFILES>"}, 9, true, L"<PROGRAMFOLDR> in the uninstall line"},
        {"a line outside every section", L"Probe", L"1.0", L"", {L"CREATEKEY:HKEY_CURRENT_USER\\Software\\Probe"}, 8, false, L"outside every section"},
        {"a misspelt key of a requirement", L"Probe", L"1.0", L"", {L"<PREREQUISITES>", L"CUSTOMPREREQUISITE:Runtime", L"FILES:<SYSTEMFOLDER>\\rt.dll", L"/CUSTOMPREREQUISITE", L"</PREREQUISITES>"}, 10, false, L"unknown key FILES: in CUSTOMPREREQUISITE:"},
        {"a misspelt key of a task", L"Probe", L"1.0", L"", {L"<MISCELLANEOUS>", L"TASKSCHEDULERITEM:CREATE", L"TASKNAME:Nightly", L"ACTIONEXE:<PROGRAMFOLDER>\\app.exe", L"TRIGERTYPE:2", L"/TASKSCHEDULERITEM", L"</MISCELLANEOUS>"}, 12, false, L"unknown key TRIGERTYPE: in TASKSCHEDULERITEM:"},
        {"a requirement block left open", L"Probe", L"1.0", L"", {L"<PREREQUISITES>", L"CUSTOMPREREQUISITE:Runtime", L"FILE:<SYSTEMFOLDER>\\rt.dll", L"</PREREQUISITES>"}, 9, true, L"is missing some of the values it needs"},
        {"a type written with a blank", L"Probe", L"1.0\r\nTYPE: PATCH", L"", {}, 4, true, L"TYPE: PATCH is not a type Setup knows"},
        // The version line carries the patch's two further keys with it.
        {"a patch's version, which names the patch", L"Probe", L"Probe 1.0 Fix 2\r\nTYPE:PATCH\r\nPATCHTHIS:Probe 1.0", L"", {}, 0, false, L""},
        {"sound versions, statements, shortcuts and flags", L"Probe Tools", L"1.2 beta2", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe<FLAGS>overwrite,errorignore",
         {L"<REGISTRY>", L"[KEEP]SETKEYVALUE:[32BIT]HKEY_LOCAL_MACHINE\\Software\\Probe<VALUE>Path<TO><PROGRAMFOLDER><TYPE>STRING<IF><NOTEXIST>",
          L"DELETEVALUE:HKEY_CURRENT_USER\\Software\\Probe<VALUE>(DEFAULT)", L"CREATEKEY:Software\\Probe", L"</REGISTRY>",
          L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER\\Probe<NAME>Probe<ARGUMENTS>--x<ICON><PROGRAMFOLDER>\\app.exe,0<NOUAC>",
          L"</LINKS>", L"<RUNPROGRAMS>", L"<PROGRAMFOLDER>\\app.exe /quiet<NOWAIT>", L"</RUNPROGRAMS>",
          L"<MISCELLANEOUS>", L"FILETYPEASSOCIATE:prb<WITH><PROGRAMFOLDER>\\app.exe<ICON><PROGRAMFOLDER>\\app.exe<USERCHOICE>", L"</MISCELLANEOUS>"}, 0, false, L""},
    };
}

// The definition of a case, line by line.
inline std::vector<std::wstring> DefinitionOf(const AuthorMistake& c) {
    // The seven fixed lines, with element i being line i+1, as long as name, version and fileLine
    // hold no line break.
    std::vector<std::wstring> lines = {L"<PROGRAMINFO>", L"NAME:" + c.name, L"VERSION:" + c.version, L"</PROGRAMINFO>",
                                       L"<INSTALL>",
                                       c.fileLine.empty() ? L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe" : c.fileLine,
                                       L"</INSTALL>"};
    lines.insert(lines.end(), c.more.begin(), c.more.end());
    // The lines carry no line ends; joining them into a file is left to the caller.
    return lines;
}

}  // namespace mistakes
