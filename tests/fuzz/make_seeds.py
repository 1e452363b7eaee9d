#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and dictionaries from the project's
own files: the sample package's definition, the shipped language file, the
record forms as the writers make them, and the keywords the readers look
for (every upper-case string literal of their sources).  Run it again when
the sample or the keywords change; the fuzzers' own finds are kept beside
these seeds and are not touched.
    tests/fuzz/make_seeds.py"""
import codecs
import pathlib
import re

here = pathlib.Path(__file__).resolve().parent
root = here.parent.parent
corpus = here / "corpus"

MARKER = "KVXSETSTORE1".encode("utf-16-le")
MASK = 0xA7

def stored(data):
    return MARKER + bytes(b ^ MASK for b in data)

def encodings(text):
    """The text in every form a file may take: with and without marks."""
    return {
        "ansi": text.encode("cp1252", "replace"),
        "utf8": text.encode("utf-8"),
        "utf8bom": codecs.BOM_UTF8 + text.encode("utf-8"),
        "utf16le": codecs.BOM_UTF16_LE + text.encode("utf-16-le"),
        "utf16be": codecs.BOM_UTF16_BE + text.encode("utf-16-be"),
        "utf16nomark": text.encode("utf-16-le"),
        "utf32le": codecs.BOM_UTF32_LE + text.encode("utf-32-le"),
        "utf32be": codecs.BOM_UTF32_BE + text.encode("utf-32-be"),
    }

def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / ("seed-" + name)).write_bytes(data)

def keywords(sources):
    found = set()
    for path in sources:
        for m in re.finditer(r'L"((?:[^"\\]|\\.)*)"', path.read_text(encoding="utf-8")):
            s = m.group(1).replace("\\\\", "\\")
            if 2 <= len(s) <= 40 and re.fullmatch(r"[A-Z0-9<>/:_&%\[\]\-(), .=|!#\\]+", s) and re.search("[A-Z]", s):
                found.add(s)
    return sorted(found)

def write_dict(name, words):
    lines = ['"%s"' % w.replace("\\", "\\\\").replace('"', '\\"') for w in words]
    (here / (name + ".dict")).write_text("\n".join(lines) + "\n", encoding="ascii")

# Blocks the sample package does not use, so that every parser is reached.
EXTRA_DEFINITION = """
<PREREQUISITES>
NOINSTALLOS:XP
CPU:1000
CUSTOMPREREQUISITE: Access Runtime 2016
SPECIALFLAG:3
MODETOUSE:1
RUNCHECKEXE:checker.exe /q
REQUIRES: Other
file: <SYSTEMFOLDER>\\a.dll
REGISTRY:HKLM\\Software\\X<VALUE>Version<TYPE>DWORD<IF>>=16
ACTIONTOTAKE:2
IUNAME:acc
/CUSTOMPREREQUISITE
</PREREQUISITES>
<MISCELLANEOUS>
IFCONDITION:XP,VISTA
REBOOT:2
/IFCONDITION
TASKSCHEDULERITEM: CREATE
TASKNAME: Nightly
APPLIESTO: NonAdmin
NADOWHERE: admin
/TASKSCHEDULERITEM
ACLITEM: FILE/FOLDER
ACLWHEN: NOW
ACLAPPLIESTO:Users
ACLMODE:GRANT (ADD TO)
ACLPERMISSION:FULL
ACLOBJECT:<PROGRAMFOLDER>\\Data\\
/ACLITEM
MODIFYRIGHTS:Users<TYPE>ADD<RIGHT>SeServiceLogonRight
FILETYPEASSOCIATE:.abc<WITH><PROGRAMFOLDER>\\app.exe<ICON>app.ico<USERCHOICE>
OPENURL:<RANDOM>http://a.example|http://b.example
</MISCELLANEOUS>
<UPGRADEFILES>
<UPGRADEFOLDER>\\old.dat<TO><PROGRAMFOLDER>\\old.dat
</UPGRADEFILES>
<RUNPROGRAMS>
<PROGRAMFOLDER>\\setup-helper.exe<ARGUMENTS>/q<NOWAIT>
</RUNPROGRAMS>
<UNINSTALLREGISTRY>
DELETEKEY:HKEY_CURRENT_USER\\Software\\Hello Sample
</UNINSTALLREGISTRY>
<UNINSTALLRUNPROGRAMS>
<PROGRAMFOLDER>\\cleanup.exe<ARGUMENTS>/u
</UNINSTALLRUNPROGRAMS>
"""

PLACEHOLDER_LINES = """<PROGRAMINFO>
NAME:<WINDOWSFOLDER>\\<SYSTEMFOLDER>\\<SETUPFOLDER>\\<TEMPFOLDER>\\<TEMPFOLDERDESIGNATED>
</PROGRAMINFO>
<INSTALL>
a<TO><&H1A>\\x<&H5>\\<&H23>\\<&H2E>\\<&H14>
b<TO><REGVAL:HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\Value|fallback><REGVAL:HKCU\\B\\C>
c<TO><%APPDATA%>\\<&H%PUBLIC%>\\<%USERNAME%>
d<TO><FUNCTION:DATE> <FUNCTION:DATESTD> <FUNCTION:TIME> <FUNCTION:TIMESTD> <FUNCTION:TIMESTD2>
e<TO><CURRENTUSER> <LOUSER> <ROOTDRIVE>
</INSTALL>
<MISCELLANEOUS>
OPENPROGRAM:<SYSTEMFOLDER>\\x.exe <&H26>
</MISCELLANEOUS>
"""

INSTALLED_RECORD = """****

<PROGRAMINFO>
NAME:Hello Sample
VERSION:1.0
REMPROGFOLDER:1
64BITMODE:1
INSTALLEDPATH:C:\\Program Files\\Hello Sample
</PROGRAMINFO>
<MISCELLANEOUS>
LANGUAGENAME:GERMAN
OVFOLDERNUM:2
UNINSTALLSHELLREFRESH:1
OPENURLUNINSTALL:https://example.org/bye
MODIFYRIGHTS:x<TYPE>ADD<RIGHT>y
</MISCELLANEOUS>
<UNINSTALLFILES>
C:\\Windows\\System32\\b.dll<64BIT><YESREG>
C:\\Windows\\SysWOW64\\c.ocx<32BIT><NOREG>
C:\\Program Files\\Hello Sample\\HelloApp.exe
<64BIT>C:\\Windows\\System32\\x.sys
C:\\Program Files\\Hello Sample\\*.log
KEEP: C:\\Program Files\\Hello Sample\\user.ini
--SETUPCREATEDFOLDERSFLAG--
C:\\Program Files\\Hello Sample\\docs
</UNINSTALLFILES>
<REGISTRY>
DELETEKEY:[64BIT]HKEY_LOCAL_MACHINE\\SOFTWARE\\Hello Sample
[32BIT]DELETEVALUE:HKEY_CURRENT_USER\\Software\\Hello Sample\\Settings<VALUE>Runs
SETKEYVALUE:HKEY_CURRENT_USER\\Software\\Hello Sample\\Settings<VALUE>Runs<TO>5<TYPE>DWORD
SETKEYVALUE:HKEY_CURRENT_USER\\Software\\A<VALUE>(Default)<TO>0102FF<TYPE>HEX(3)
CREATEKEY:Software\\NoHive
</REGISTRY>
<RUNPROGRAMS>
C:\\Program Files\\Hello Sample\\cleanup.exe
</RUNPROGRAMS>
<REMOVEPROGRAMFOLDERS>
C:\\Program Files\\Hello Sample\\Sub
</REMOVEPROGRAMFOLDERS>
\f1.dll1<TO>C:\\Windows\\System32\\a.dll<64BIT>
config.ini1<TO>C:\\Program Files\\Hello Sample\\config.ini
"""

BACKUP_INDEX = """a.dll1<TO>C:\\Windows\\System32\\a.dll<64BIT>
config.ini1 <to> C:\\P\\config.ini
<TO>C:\\no name
nothing to undo here
"""

REGISTRATION_LIST = """C:\\ProgramData
HelloSample
C:\\Windows\\System32\\a.dll<64BIT><YESREG>
C:\\Windows\\SysWOW64\\b.ocx<NOREG>

<32BIT>C:\\Windows\\SysWOW64\\c.dll<YESREG>
"""

JOURNAL = (
    "KVXJOURNAL:1\r\nPRODUCT:Hello Sample 50%25\r\nLOG:C:\\Temp\\log.txt\r\n"
    "R\tFOLDER\t\t0\tC:\\P\t\t.\r\n"
    "R\tFILE\tLY\t64\tC:\\W\\System32\\b.dll\t\t.\r\n"
    "R\tBACKUP\tB\t0\tC:\\P\\config.ini\tC:\\P\\OverwriteFileBackups\\1\\config.ini1\t.\r\n"
    "R\tREGISTRY\tB\t0\t\tSETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>Tab%09Name<TO>a%0D%0Ab\t.\r\n"
    "R\tASIDE\t\t0\tC:\\D\\Old.lnk\tC:\\Temp\\KVXSetAside-1-1.lnk\t.\r\n"
    "X\t1\r\n"
    "R\tRESTART\t\t0\tC:\\P\\busy.exe\tC:\\ProgramData\\x\\kvxprocren1.dat\t.\r\n"
    "R\tFILE\t\t0\tC:\\P\\cut sh"
)

def language_seed(text):
    """The shipped file's header and its first two languages' blocks, cut
    short so that the fuzzer's inputs stay small."""
    lines = text.split("\r\n")
    header = [l for l in lines if l.upper().startswith("ADDLANGUAGE:")][:2]
    series = [h.split(";")[6].strip() for h in header]
    kept = list(header) + [""]
    for s in series:
        begin = lines.index("[BEGINSERIES:%s]" % s)
        kept += lines[begin:begin + 12] + ["[ENDSERIES:%s]" % s]
    return "\r\n".join(kept) + "\r\n"

def main():
    sample = (root / "samples/package/KVXset.dat").read_text(encoding="utf-8")
    rich = sample + EXTRA_DEFINITION
    for name, data in encodings(rich.replace("\n", "\r\n")).items():
        if name not in ("ansi", "utf8bom", "utf16le", "utf16nomark"):
            continue  # the other forms are the decoding target's
        write("definition", name, bytes([0]) + data)
        write("stored_definition", name, stored(data))
        write("text_decoding", name, bytes([0, 3]) + data[:600])
    # Each section on its own beside the program information, so that small
    # inputs reach every parser.
    info = rich[:rich.index("</PROGRAMINFO>") + len("</PROGRAMINFO>")] + "\r\n"
    for number, match in enumerate(re.finditer(r"<([A-Z]+)>.*?</\1>", rich[len(info):], re.S)):
        part = (info + match.group(0) + "\n").replace("\n", "\r\n")
        write("definition", "section%02d-%s" % (number, match.group(1).lower()), bytes([number * 37 % 256]) + part.encode("utf-8"))
    write("definition", "stored", bytes([0x41]) + stored(sample.encode("cp1252")))
    write("definition", "silent-xp", bytes([0x59]) + sample.encode("cp1252"))
    write("stored_definition", "plain", sample.encode("cp1252"))
    for index in range(1, 7):
        codec = ["cp1252", "cp1252", "utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be"][index]
        write("text_decoding", "codepage%d" % index,
              bytes([index, index * 5]) + "a\r\nb\rc\n\u00e9\u65e5\U0001F600".encode(codec, "replace"))

    placeholder = PLACEHOLDER_LINES.replace("\n", "\r\n")
    write("placeholders", "all", bytes([0]) + placeholder.encode("utf-8"))
    write("placeholders", "standard-user-xp", bytes([0x0B]) + placeholder.encode("utf-16-le"))

    language = (root / "src/resources/SetupTranslations.txt").read_bytes().decode("utf-16")
    seed = codecs.BOM_UTF16_LE + language_seed(language.lstrip("\ufeff")).encode("utf-16-le")
    write("language_file", "english-id", bytes([0x09, 0x04, 0xFF]) + seed)
    write("language_file", "german-id-no-fonts", bytes([0x07, 0x04, 0x00]) + seed)

    for name, data in encodings(INSTALLED_RECORD.replace("\n", "\r\n")).items():
        write("installed_record", name, data)
    for name, data in encodings(BACKUP_INDEX.replace("\n", "\r\n")).items():
        write("backup_index", name, data)
    for name, data in encodings(REGISTRATION_LIST.replace("\n", "\r\n")).items():
        write("registration_list", name, data)
    write("journal_file", "utf16", codecs.BOM_UTF16_LE + JOURNAL.encode("utf-16-le"))
    write("journal_file", "utf8", JOURNAL.encode("utf-8"))

    definition_sources = list((root / "src/definition").glob("*.cpp"))
    write_dict("definition", keywords(definition_sources))
    write_dict("records", keywords([root / "src/journal/stored_forms.cpp", root / "src/journal/installed_record.cpp",
                                    root / "src/journal/journal_file.cpp"]))

if __name__ == "__main__":
    main()
