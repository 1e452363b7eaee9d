// The journal of one installation run: every change, recorded immediately
// before it acts, in memory and in a file on disk.  The file is written
// through on every record, so a process that is killed mid-way leaves the
// journal of everything it began; the next start reads it (journal_file.h)
// and puts the computer back.  A rollback undoes the journal in reverse; the
// uninstall definition file is written from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"
#include "journal/change.h"
#include "journal/journal_file.h"

namespace journal {

class Journal {
public:
    using Id = std::size_t;

    // Starts a journal file (replacing any file of that name).  Recording
    // works without one too (in memory only), as for a test.
    void OpenFile(const std::wstring& path, const std::wstring& product, const std::wstring& logPath);
    // Records a change that is about to be made.  A change that can
    // half-happen is recorded all the same: its undo copes with whatever part
    // of it took place.
    Id Record(Change change);
    // The change recorded under id did not take place after all (a registry
    // write that failed): nothing to reverse, and nothing for the records.
    void Retract(Id id);
    // Forces what was written to the disk (the records survive a killed
    // process without it; a power failure only with it).
    void Flush();
    // Closes the file and deletes it: the run ended and nothing is left for
    // a later start to reverse.
    void Discard();
    // Forgets every change (after a rollback that the user follows with a
    // second attempt).
    void Clear();

    // The changes in the order they were recorded, retracted ones left out.
    std::vector<Change> Changes() const;
    // Calls visit(change) for the same changes, in the same order, without
    // copying them all first: an installation of a hundred thousand files
    // holds its journal once.  The change handed over is valid only during
    // the call.
    template <typename Visit>
    void ForEachChange(Visit&& visit) const {
        Change change;
        for (const Entry& entry : entries_)
            if (!entry.retracted) visit(static_cast<const Change&>(Load(entry, change)));
    }
    // The same, newest first: the records list files in the reverse order
    // of their installation.
    template <typename Visit>
    void ForEachChangeNewestFirst(Visit&& visit) const {
        Change change;
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (!it->retracted) visit(static_cast<const Change&>(Load(*it, change)));
    }
    bool Empty() const;
    const std::wstring& FilePath() const { return path_; }

private:
    void Append(const std::wstring& line);

    // A piece of text_.
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t length = 0;
    };
    // A change as it is kept: its path cut after the last backslash, the
    // folder's text shared with the changes beside it.  A file's change
    // costs its name and a few numbers instead of two strings of its own.
    struct Entry {
        Span folder, name, data;
        int view = 0;
        ChangeKind kind = ChangeKind::FileInstalled;
        bool library = false;
        bool registered = false;
        bool rollbackOnly = false;
        bool retracted = false;
    };
    Span Keep(std::wstring_view text);
    Span KeepFolder(std::wstring_view folder);
    std::wstring_view Text(Span span) const { return {text_.data() + span.at, span.length}; }
    // Fills `change` from the entry, reusing its strings' room.
    Change& Load(const Entry& entry, Change& change) const;

    std::vector<Entry> entries_;
    // Every path's and data's characters, one after the other.
    std::wstring text_;
    // The folder kept last, looked at before a folder is kept again: one
    // folder's files are recorded one after the other.
    Span lastFolder_;
    base::FileHandle file_;
    std::wstring path_;
};

}  // namespace journal
