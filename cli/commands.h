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
int run_finglish(const QStringList& args); // finglish_command.cpp
int run_files(const QStringList& args);    // files_command.cpp
int run_lines(const QStringList& args);    // lines_command.cpp
int run_replace(const QStringList& args);  // replace_command.cpp
int run_diff(const QStringList& args);     // diff_command.cpp
int run_count(const QStringList& args);    // count_command.cpp
int run_letter(const QStringList& args);   // letter_command.cpp
int run_pdf(const QStringList& args);      // pdf_command.cpp
int run_image(const QStringList& args);    // image_command.cpp
int run_qr(const QStringList& args);       // qr_command.cpp
int run_ocr(const QStringList& args);      // ocr_command.cpp
int run_spell(const QStringList& args);    // spell_command.cpp

const CommandGroup* command_groups(int* count);

} // namespace tavindo::cli
