#pragma once
// Sorting the files of a folder into sub-folders by type, inside one new folder: a plan first (shown to the
// user), then moves or copies that never replace a file.

#include "common/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tavindo {

// The folder the groups are made in when the user names none.
extern const QString DEFAULT_ORGANIZE_FOLDER;

// One file of a plan: where it is and where it is meant to go (its final name may get " (n)").
struct FileMove {
    QString source;
    QString destination;
    QString group;

    ordered_json to_dict() const;
    static FileMove from_dict(const ordered_json& data);
};

struct OrganizePlan {
    QString folder;      // the folder that was organised
    QString target_root; // folder / target folder name: every destination is inside it
    std::vector<FileMove> moves;

    ordered_json to_dict() const;
    static OrganizePlan from_dict(const ordered_json& data);
    // Files per group, groups in code-point order of their names.
    std::vector<std::pair<QString, int>> group_counts() const;
};

// The target folder's name as typed: trimmed, made a safe single file name, the default when empty.
QString _organize_folder_name(const QString& typed);

// The files of `folder` (or of everything below it when `recursive`; links to folders and hidden folders are
// never entered) that belong to `selected_groups` (empty: all groups) or, with `include_other`, to no group,
// each with its destination target_root / group / own name. Entries that are not regular files (folders,
// links, devices) and everything inside the target root are left out. Sorted by full path, ignoring case.
// A folder that does not exist is a UserError.
OrganizePlan plan_organize(const QString& folder, bool recursive = false, const QStringList& selected_groups = {},
                           bool include_other = true, const QString& parent_folder_name = DEFAULT_ORGANIZE_FOLDER);

struct FilePlanResult {
    int done = 0;
    QStringList errors;           // "{file name}: {error}"
    std::vector<FileMove> placed; // the files done, each with the path it got

    ordered_json to_dict() const;
};

using PlanProgress = std::function<void(int done, int total, const QString& name)>;
using StopRequested = std::function<bool()>;

// Moves (or copies, with their time stamps) the files of the plan, one by one, each to a free name next to its
// destination ("photo (1).jpg"); nothing is ever replaced. `should_stop` is asked before each file, `progress`
// called after each, failed or not. A file-system error becomes an error line and the work goes on.
FilePlanResult apply_file_plan(const OrganizePlan& plan, bool move = true, const PlanProgress& progress = {},
                               const StopRequested& should_stop = {});

// Copies `source` to `destination`, which must not exist (created exclusively), with the source's permissions
// and access and modification times, flushed to disk. On failure nothing remains at `destination`.
bool _copy_file_exclusive(const QString& source, const QString& destination, QString* error = nullptr);

// Moves `source` to a free name next to `wanted` (get_unique_path): a rename on the same volume, otherwise a
// copy and then the removal of the source. Returns the path used, or empty with `error` set; on failure the
// source stays where it was and no partial copy remains.
QString _move_file(const QString& source, const QString& wanted, bool copy_only, QString* error = nullptr);

} // namespace tavindo
