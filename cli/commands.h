#pragma once
// One entry per command group; each group lives in its own file.

#include <QString>
#include <QStringList>

namespace tavindo::cli {

struct CommandGroup {
    const char* name;
    const char* summary_utf8; // Persian one-line description for --help
    int (*run)(const QStringList& args);
};

int run_clean(const QStringList& args);    // clean_command.cpp
int run_date(const QStringList& args);     // date_command.cpp
int run_words(const QStringList& args);    // number_commands.cpp
int run_number(const QStringList& args);   // number_commands.cpp
int run_units(const QStringList& args);    // units_command.cpp
int run_analyze(const QStringList& args);  // analyze_command.cpp
int run_password(const QStringList& args); // password_command.cpp
int run_vault(const QStringList& args);    // vault_command.cpp

const CommandGroup* command_groups(int* count);

} // namespace tavindo::cli
