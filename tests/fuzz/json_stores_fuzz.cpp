// The JSON stores read any file content without crashing: the letter book, the presets and the user's
// Finglish words. The first byte chooses the store.
#include "common/preset_book.h"
#include "common/user_error.h"
#include "fuzz_util.h"
#include "letters/letter_book.h"
#include "persian/finglish_user_dict.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QString path = tavindo::fuzz::scratch_file(data + 1, size - 1, ".json");
    try {
        switch (data[0] % 3) {
        case 0: {
            tavindo::LetterBook book(path);
            book.load(false);
            break;
        }
        case 1: {
            tavindo::PresetBook presets(path);
            presets.load();
            break;
        }
        default:
            tavindo::read_finglish_dict_file(path);
            break;
        }
    } catch (const tavindo::UserError&) {
    }
    // A store that set the file aside leaves a renamed copy: remove it so /tmp does not fill up.
    QFile::remove(path);
    return 0;
}
