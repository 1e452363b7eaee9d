/*
 * Plays a welcome sound found beside the setup: audio.wav through PlaySound, otherwise audio.mp3
 * through the media command string interface. StopAudio picks the same route from the stored
 * file's extension. AudioState becomes 1 here only when a file was found.
 */
#include "session/audio.h"

#include <mmsystem.h>

#include "base/file_system.h"
#include "base/system_libraries.h"
#include "base/text.h"

namespace session {

namespace {

std::wstring ShortPath(const std::wstring& path) {
    wchar_t buffer[520];
    DWORD n = ::GetShortPathNameW(path.c_str(), buffer, 520);
    // On failure, or when the short path does not fit the buffer, the long path is used as given.
    if (n == 0 || n >= 520) return path;
    std::wstring text(buffer, n);
    return text.substr(0, text.find(L'\0'));
}

}  // namespace

void StartAudio(Session& s) {
    const std::wstring folder = base::WithoutTrailingBackslash(s.SourceFolder);
    const std::wstring wav = folder + L"\\audio.wav";
    const std::wstring mp3 = folder + L"\\audio.mp3";
    if (base::FileExistsPlain(wav)) {
        s.AudioFile = ShortPath(wav);
        DWORD flags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT;
        if (s.AudioLoop) flags |= SND_LOOP;
        base::PlaySoundW(s.AudioFile.c_str(), nullptr, flags);
    } else if (base::FileExistsPlain(mp3)) {
        // The media command interface plays mp3 on every supported Windows,
        // so no media-player control has to be hosted for it.
        s.AudioFile = ShortPath(mp3);
        // The short path is put unquoted into the media command string.
        std::wstring command = L"play " + s.AudioFile;
        if (s.AudioLoop) command += L" REPEAT";
        base::mciSendStringW(command.c_str(), nullptr, 0, nullptr);
    } else {
        // With neither file present, AudioFile stays empty and AudioState is left as it was.
        return;
    }
    s.AudioState = 1;
}

void StopAudio(Session& s) {
    // An empty AudioFile means nothing was started.
    if (s.AudioFile.empty()) return;
    if (base::EndsWithNoCase(s.AudioFile, L".wav"))
        base::PlaySoundW(nullptr, nullptr, 0);
    else
        base::mciSendStringW(L"close all", nullptr, 0, nullptr);
}

}  // namespace session
