#pragma once
// Temporaries a killed run left behind in a folder a new run writes into (see common/output_files.h for the
// rules of our temporary names).

#include <QDateTime>
#include <QString>

namespace tavindo {

// Removes our named temporaries (".NAME.tavindo-tmp.XXXXXX") in `folder` last changed before `run_start`: a
// killed earlier run left them; a writer still at work keeps changing its own. Never touches a user's file.
void remove_temporaries_older_than(const QString& folder, const QDateTime& run_start);

} // namespace tavindo
