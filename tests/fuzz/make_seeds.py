#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and dictionaries from the project's
own files: the sample package's definition, the shipped language file, the
record forms as the writers make them, and the keywords the readers look
for (every upper-case string literal of their sources).  Run it again when
the sample or the keywords change; the fuzzers' own finds are kept beside
these seeds and are not touched.
    tests/fuzz/make_seeds.py"""
import codecs
import hashlib
import pathlib
import re
import struct
import zlib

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

TASK_CREATE = """TaskName: "Nightly Clean"
TaskFolder:"\\Vendor\\Product"
ActionType:TASK_ACTION_EXEC
ActionEXE:"C:\\Program Files\\Hello Sample\\HelloApp.exe"
ActionEXEArgs:/clean "x"
LogonType:TASK_LOGON_INTERACTIVE_TOKEN
UserId:current user
RunElevated:TASK_RUNLEVEL_HIGHEST
Hidden:TRUE
Priority:THREAD_PRIORITY_NORMAL
MultipleInstances:3
RestartCount:2
RestartInterval:PT5M
TriggerType:TASK_TRIGGER_MONTHLYDOW
TriggerDaysOfWeek:MONDAY, friday
TriggerDaysOfMonth:DAY_1,DAY_31,4
TriggerMonthsOfYear:JANUARY,DECEMBER
TriggerWeeksOfMonth:WEEK_1,WEEK_4
TriggerStartTime:NOW+7TNOW
TriggerStopTime:2030-01-15T08:00:00+02:00
TriggerRepeatInterval:PT1H
TriggerUserId:current user
TriggerStateChange:TASK_SESSION_UNLOCK
"""

TASK_DELETE = 'TaskName:"Nightly Clean"\nTaskFolder:\\Vendor\nNoStop:1\n'
TASK_RUN = "TaskName:Nightly\nExeParams:/now\nSessionId:-1\nExtraFlags:TASK_RUN_AS_SELF,TASK_RUN_USE_SESSION_ID\nUserAcct:PC\\bob\n"
TASK_TIMES = ["NOW+30", "T18:00:00+02:00", "NOW+20T9:05", "NOWT08:00:00-05:00", "2027-02-28T23:59:59"]

# The permission tool's commands as the setup and the uninstaller build
# them, and a permission item for the setup to build them from.
PERMISSION_LINES = [
    '-on "C:\\Program Files\\Hello Sample\\Data" -ot file -actn ace -ace "n:Users;p:full;m:grant;s:n;w:dacl" -log "C:\\T\\out.dat"',
    '-on "HKEY_LOCAL_MACHINE\\SOFTWARE\\Hello" -ot reg -actn list -lst "f:sddl;w:d,s,o,g" -rec cont_obj -bckp "C:\\P\\kvxaclrest1.dat"',
    '-on "dummy entry" -ot file -actn restore -bckp "C:\\P\\UninstData\\kvxaclrest1.dat" -silent',
    '-on C:\\P -ot file -actn setowner -ownr "n:S-1-5-32-544;s:y" -rec yes',
    '-on HKCU\\Software\\A -ot reg -actn ace -ace "n:Everyone;p:read,write;m:aud_succ;w:sacl;i:so"',
]
PERMISSION_ITEM = "\u0005\nUsers\nC:\\Program Files\\Hello Sample\\Data"

def archive_index(files):
    """The index the package tool writes: path, storage, sizes, digest."""
    index, packed_total, size_total = b"", 0, 0
    for path, content, packed in files:
        stored = zlib.compress(content)[2:-4] if packed else content
        index += struct.pack("<H", len(path)) + path.encode("utf-16-le") + bytes([1 if packed else 0])
        index += struct.pack("<QQ", len(content), len(stored)) + hashlib.sha256(content).digest()
        packed_total += len(stored)
        size_total += len(content)
    return struct.pack("<QQ", packed_total, size_total) + index

def fake_image():
    """DOS and PE headers with one section whose raw data ends at 0x400."""
    image = bytearray(0x400)
    image[0:2] = b"MZ"
    image[0x3C] = 0x40
    image[0x40:0x44] = b"PE\0\0"
    image[0x46] = 1
    image[0x40 + 24 + 17] = 2
    image[0x40 + 24 + 21] = 2
    return bytes(image)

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

    write("task_definition", "create", bytes([0, 77, 130]) + TASK_CREATE.replace("\n", "\r\n").encode("utf-8"))
    write("task_definition", "create-utf16", bytes([5, 3, 23]) + codecs.BOM_UTF16_LE + TASK_CREATE.replace("\n", "\r\n").encode("utf-16-le"))
    write("task_definition", "delete", bytes([1, 10, 20]) + TASK_DELETE.replace("\n", "\r\n").encode("utf-8"))
    write("task_definition", "run", bytes([2, 10, 20]) + TASK_RUN.replace("\n", "\r\n").encode("utf-8"))
    for number, time in enumerate(TASK_TIMES):
        write("task_definition", "time%d" % number, bytes([0, 99, 250]) + time.encode("utf-8"))

    for number, line in enumerate(PERMISSION_LINES):
        write("permission_command", "line%d" % number, bytes([2]) + line.encode("utf-8"))
    write("permission_command", "arguments", bytes([0]) + "\n".join(
        ["-on", "C:\\P\\Data", "-ot", "file", "-actn", "ace", "-ace", "n:Users;p:full;m:grant;s:n;w:dacl",
         "-rec", "cont_obj", "-log", "C:\\t.dat"]).encode("utf-8"))
    write("permission_command", "item", bytes([1]) + PERMISSION_ITEM.encode("utf-8"))

    write("bundle_index", "two-files", archive_index([("Setup.exe", b"MZ setup", False),
                                                      ("app\\a.txt", b"hello hello hello", True)]))
    write("bundle_index", "pe-head", fake_image())
    text = (root / "samples/package/KVXset.dat").read_bytes()[:3000]
    for name, storage, piece, buffer, data in [("stored", 0, 7, 3, text), ("packed", 1, 63, 255, zlib.compress(text, 9)[2:-4]),
                                               ("packed-small-pieces", 1, 0, 0, zlib.compress(text, 1)[2:-4])]:
        write("bundle_entry", name, bytes([storage, piece, buffer]) + struct.pack("<I", len(text)) + data)

    definition_sources = list((root / "src/definition").glob("*.cpp"))
    write_dict("definition", keywords(definition_sources))
    write_dict("records", keywords([root / "src/journal/stored_forms.cpp", root / "src/journal/installed_record.cpp",
                                    root / "src/journal/journal_file.cpp", root / "src/journal/account_right_lines.cpp"]))
    write_dict("task", keywords([root / "src/definition/task_definition.cpp"]))

if __name__ == "__main__":
    main()
