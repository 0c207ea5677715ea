#pragma once
// Batch renaming: new names from a pattern (base name, prefix, suffix, running number, date), shown as a plan,
// then carried out in two phases through temporary names so that swaps and chains cannot collide. A rename
// never replaces a file and never leaves the file's own folder.

#include "common/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tavindo {

extern const QStringList RENAME_CASES;        // unchanged, lowercase, uppercase, title case
extern const QStringList RENAME_SORTS;        // selection order, name, creation, modification, size
extern const QStringList RENAME_DATE_SOURCES; // none, today (Jalali), today (Gregorian), created (Jalali), (Gregorian)
extern const QStringList RENAME_DATE_POSITIONS; // end, start

// The longest new extension, in characters.
constexpr int RENAME_EXTENSION_MAX = 16;

struct RenameOptions {
    QString base_name;
    bool keep_original_name = false;
    QString prefix;
    QString suffix;
    bool numbering = true;
    int start_number = 1;
    int step = 1;   // below 1 counts as 1
    int digits = 2; // below 1 counts as 1
    QString separator = QStringLiteral("-");
    QString date_source = QStringLiteral("بدون تاریخ");
    QString date_position = QStringLiteral("انتها");
    QString case_mode = QStringLiteral("بدون تغییر");
    bool sanitize = true;
    QString space_replacement;
    QString sort_by = QStringLiteral("ترتیب انتخاب");
    QString new_extension;
    bool lowercase_extension = true;

    ordered_json to_dict() const;
    static RenameOptions from_dict(const ordered_json& data);
};

struct RenameEntry {
    QString source;
    QString target;
    // The date stamp or the sort asked for the creation time, which this file does not have: its last
    // modification time was used instead.
    bool date_from_modification = false;

    bool changes() const { return source != target; }
    ordered_json to_dict() const;
    static RenameEntry from_dict(const ordered_json& data);
};

using RenamePlan = std::vector<RenameEntry>;

// Throws UserError when a typed part could take a name out of its folder or make it unusable: "/", "\" or a
// control character in the base name, prefix, suffix, separator or space replacement; a new extension that
// is not 1 to 16 letters, digits, "_" or "-" (one leading dot allowed).
void _check_rename_options(const RenameOptions& options);

// The file's creation time, or its modification time when the file system keeps none (`from_modification`
// then set); invalid when the file cannot be read.
QDateTime _creation_time(const QString& path, bool* from_modification = nullptr);

// "{year}-{month}-{day}" (ASCII digits) for the date source; empty for "none". File dates use the local
// date of the file's creation time (today when the file cannot be read).
QString _date_stamp(const QString& source, const QString& path, const QDate& today = QDate::currentDate(),
                    bool* from_modification = nullptr);

// The name in the case mode; title case starts every word (after any character that is not a letter) with
// a capital and continues in lowercase.
QString _apply_case(const QString& name, const QString& mode);

// The plan for `paths` (a path given twice counts once). Throws UserError for unsafe options (see
// _check_rename_options) or a name that would not be a single usable file name. A new name already given to
// an earlier file of the plan takes "_2", "_3", ... (compared case-insensitively); a new name held on disk by
// a file outside the plan takes the name get_unique_path would give it ("name (n).ext"), so the plan shows
// every file under the name the run gives it.
RenamePlan plan_rename(const QStringList& paths, const RenameOptions& options,
                       const QDate& today = QDate::currentDate());

struct RenameResult {
    int renamed = 0;
    QStringList errors;           // "{name}: {error}"
    QStringList left_temporaries; // files that could take neither their new nor their old name again
    QString token;                // the run's mark in temporary names and the name of its journal
    RenamePlan placed;            // the files renamed, each with the name it got (target or "target (n)")

    ordered_json to_dict() const;
};

struct RenameHooks {
    std::function<void(int done, int total, const QString& name)> progress;
    // Called once before phase one with the run's token (so a caller can say how to recover the run).
    std::function<void(const QString& token)> before_phase_one;
    // Called between the phases.
    std::function<void()> between_phases;
    // Where the run's journal is kept; empty: rename_journal_folder().
    QString journal_folder;
};

// The marker of our temporary names: ".tavindo-rename.{token}.{n}" beside the file. Short whatever the
// file's own name, so that any name the file system takes can be renamed.
inline constexpr char RENAME_TEMP_MARKER[] = ".tavindo-rename.";

// The temporary name of the n-th changing file of a run.
QString _temporary_name(const QString& path, const QString& token, int n);

// A run's token: eight lowercase hexadecimal digits.
bool is_rename_token(const QString& token);

// The folder of the rename journals: "rename-journals" in the application-data folder.
QString rename_journal_folder();
// The journal of the run with `token` in `folder`.
QString rename_journal_path(const QString& folder, const QString& token);

// Renames the changing entries of the plan in two phases: first each to its temporary name, then each
// temporary file to its new path, or to get_unique_path of it when that name is now taken. A file that
// cannot take its new name goes back to its old one when that is free, otherwise stays under its temporary
// name, which is reported. Nothing is ever replaced; a target outside the file's own folder is refused.
// Progress runs over twice the number of changing entries.
// Before phase one the run writes a journal (source, temporary and new name of every file; throws UserError
// when it cannot, before touching any file), marks it when phase one is complete and removes it when no file
// is left under a temporary name, so that recover_rename can end a run that was cut off.
RenameResult apply_rename(const RenamePlan& plan, const RenameHooks& hooks = {});

// The tokens of the runs whose journals are still in `journal_folder` (empty: rename_journal_folder()): runs
// cut off (or still going in another window), oldest first.
QStringList unfinished_rename_runs(const QString& journal_folder = QString());

// A run cut off, as `files rename --unfinished` and the window list it: what a recovery would do to each file
// still under a temporary name.
struct UnfinishedRename {
    QString token;
    bool journal_damaged = false; // then only its intact entries are known, and the run is rolled back
    bool finishes = false;        // true: files take their new names; false: they go back to their old ones
    RenamePlan restores;          // source: the temporary name now, target: the name a recovery gives it
    QStringList unknown;          // files of the run under a temporary name that no intact entry names
    ordered_json to_dict() const;
};
std::vector<UnfinishedRename> describe_unfinished_renames(const QString& journal_folder = QString());

// Ends a run cut off between or during its phases from its journal: cut off during phase one, every file
// still under a temporary name goes back to its old name (nothing was meant to be renamed half-way); cut off
// after phase one, every such file takes its new name (or "name (n)" when it is taken meanwhile, or its old
// name when neither can be had). Nothing is ever replaced. The journal is removed once no file is left under
// a temporary name. A damaged journal (cut short, bytes changed) still ends the run from its intact entries:
// their files go back to their old names; files of the run that no intact entry names (found by the token in
// their temporary names, in the folders of the known entries) stay and are reported.
// Throws UserError for a malformed token or when no journal of that token exists.
RenameResult recover_rename(const QString& token, const QString& journal_folder = QString());

} // namespace tavindo
