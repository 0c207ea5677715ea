// Tesseract: one engine per worker thread (kept in a pool between runs, so the language data is loaded once
// per thread), its words and lines in reading order.
#include "ocr/ocr_internal.h"

#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace tavindo {

// Each language's stored key and engine language string are the same text. The engine string is
// also the pool key and the list of data files needed.
const std::array<OcrLanguageInfo, 2> OCR_LANGUAGES = {{
    {OcrLanguage::persian, "fas", "fas", "فارسی"},
    {OcrLanguage::persian_english, "fas+eng", "fas+eng", "فارسی و انگلیسی"},
}};

// A value missing from the table falls back to the first entry, Persian.
const OcrLanguageInfo& ocr_language_info(OcrLanguage language) {
    for (const auto& info : OCR_LANGUAGES)
        if (info.value == language)
            return info;
    return OCR_LANGUAGES[0];
}

// Only an exact match on a key counts; anything else, including an empty key, gives nullopt.
std::optional<OcrLanguage> ocr_language_from_key(const QString& key) {
    for (const auto& info : OCR_LANGUAGES)
        if (key == QLatin1String(info.key))
            return info.value;
    return std::nullopt;
}

namespace {

// Where the engine looks for its data: TESSDATA_PREFIX when set, else the Debian folders.
QStringList data_folders() {
    // A set TESSDATA_PREFIX replaces the system folders completely. It is tried as given and with
    // /tessdata appended.
    const QString env = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!env.isEmpty())
        return {env, env + QStringLiteral("/tessdata")};
    return {QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
            QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata"), QStringLiteral("/usr/share/tessdata"),
            QStringLiteral("/usr/local/share/tessdata")};
}

// Returns the first folder, in data_folders order, holding code.traineddata, or an empty string
// when none does.
QString data_folder_for(const QString& code) {
    for (const QString& folder : data_folders())
        if (QFileInfo(folder + QLatin1Char('/') + code + QStringLiteral(".traineddata")).isFile())
            return folder;
    return QString();
}

// Only "eng" gets the English-package message; every other code gets the Persian one.
QString missing_data_message(const QString& code) {
    if (code == QLatin1String("eng"))
        return QStringLiteral("داده زبان انگلیسی برای خواندن متن پیدا نشد؛ بسته «tesseract-ocr-eng» را نصب کنید.");
    return QStringLiteral("داده زبان فارسی برای خواندن متن (fas.traineddata) پیدا نشد؛ بسته «tesseract-ocr-fas» را "
                          "نصب کنید.");
}

// The folder holding every language of `language`; throws the message naming the missing package.
QString data_folder(OcrLanguage language) {
    // "fas+eng" splits into fas and eng. Each code must be found in some folder, and the folder
    // returned is the one where the first code was found.
    const QStringList codes = QString::fromLatin1(ocr_language_info(language).tesseract).split(QLatin1Char('+'));
    QString folder;
    for (const QString& code : codes) {
        const QString found = data_folder_for(code);
        if (found.isEmpty())
            throw UserError(missing_data_message(code));
        if (folder.isEmpty())
            folder = found;
    }
    return folder;
}

// Keeps idle engines per engine language string, behind one mutex, so worker threads can take and
// return engines at the same time.
class EnginePool {
public:
    using Engine = std::unique_ptr<tesseract::TessBaseAPI>;

    // Reuses the engine returned most recently for this language. Otherwise a new one is built
    // after the lock is released, so a slow Init does not hold up other threads. data_folder
    // throws when language data is missing.
    Engine take(OcrLanguage language) {
        const QString key = QString::fromLatin1(ocr_language_info(language).tesseract);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& free = free_[key];
            if (!free.empty()) {
                Engine engine = std::move(free.back());
                free.pop_back();
                return engine;
            }
        }
        const QString folder = data_folder(language);
        Engine engine = std::make_unique<tesseract::TessBaseAPI>();
        // The engine's own messages would reach standard error of the window or the command line.
        engine->SetVariable("debug_file", "/dev/null");
        const QByteArray path = QFile::encodeName(folder);
        if (engine->Init(path.constData(), key.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
            throw UserError(missing_data_message(QStringLiteral("fas")));
        // A new engine starts in automatic page layout, with runs of spaces between words not
        // kept.
        engine->SetPageSegMode(tesseract::PSM_AUTO);
        engine->SetVariable("preserve_interword_spaces", "0");
        return engine;
    }

    // Clear drops the last picture and results before the engine goes back to the pool for the
    // next page.
    void give_back(OcrLanguage language, Engine engine) {
        engine->Clear();
        const QString key = QString::fromLatin1(ocr_language_info(language).tesseract);
        std::lock_guard<std::mutex> lock(mutex_);
        free_[key].push_back(std::move(engine));
    }

private:
    std::mutex mutex_;
    std::map<QString, std::vector<Engine>> free_;
};

EnginePool& pool() {
    static EnginePool* instance = new EnginePool; // never destroyed: worker threads may outlive statics
    return *instance;
}

// Holds a pooled engine for the calling thread's page.
class EngineLease {
public:
    // Takes an engine on construction and returns it on destruction, including when reading
    // throws. A moved-out engine is not returned.
    explicit EngineLease(OcrLanguage language) : language_(language), engine_(pool().take(language)) {}
    ~EngineLease() {
        if (engine_)
            pool().give_back(language_, std::move(engine_));
    }
    tesseract::TessBaseAPI* operator->() const { return engine_.get(); }
    tesseract::TessBaseAPI* get() const { return engine_.get(); }

private:
    OcrLanguage language_;
    EnginePool::Engine engine_;
};

// Takes ownership of a string the engine allocated and frees it with delete[]. A null pointer
// gives an empty QString.
QString take_text(char* text) {
    const QString out = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    return out;
}

// True as soon as one character has bidi class R or AL.
bool has_right_to_left(const QString& text) {
    for (const QChar ch : text) {
        const auto d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

} // namespace

// Only looks for the data files, throwing the missing-package message; no engine is built.
void ocr_check_languages(OcrLanguage language) {
    data_folder(language);
}

namespace ocr_detail {

// pdf.ttf from the first data folder that has it, or empty when none does.
QString glyphless_font_path() {
    for (const QString& folder : data_folders())
        if (QFileInfo(folder + QStringLiteral("/pdf.ttf")).isFile())
            return folder + QStringLiteral("/pdf.ttf");
    return QString();
}

namespace {

// The engine's words and lines from its last recognition, in reading order, appended to `lines`. Words below
// `min_confidence` are dropped.
void collect_lines(tesseract::TessBaseAPI* engine, QList<OcrLine>& lines, double min_confidence = 0) {
    // Walks the results word by word. A new OcrLine is started at each text-line start, and also
    // for the first kept word even without one, so lines.last() always exists when a word is
    // added. Empty words use continue, which in a do-while still reaches it->Next.
    std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
    if (!it)
        return;
    const int first = lines.size();
    bool new_paragraph = true;
    do {
        if (it->Empty(tesseract::RIL_WORD))
            continue;
        if (it->IsAtBeginningOf(tesseract::RIL_PARA))
            new_paragraph = true;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.size() == first) {
            OcrLine line;
            int l = 0, t = 0, r = 0, b = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b))
                line.box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
            line.right_to_left = !it->ParagraphIsLtr();
            line.starts_paragraph = new_paragraph;
            new_paragraph = false;
            lines.append(line);
        }
        OcrWord word;
        word.text = take_text(it->GetUTF8Text(tesseract::RIL_WORD)).trimmed();
        word.confidence = it->Confidence(tesseract::RIL_WORD);
        int l = 0, t = 0, r = 0, b = 0;
        if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
            word.box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
        // A word with empty text, or with confidence below the cut, is dropped, but its line has
        // already been added. Lines can therefore end up empty; read_lines removes them.
        if (!word.text.isEmpty() && word.confidence >= min_confidence)
            lines.last().words.append(word);
    } while (it->Next(tesseract::RIL_WORD));
}

// top and bottom are inclusive rows of the page picture. line_height is the page's typical line
// height, used later for padding and page-mode choice.
struct Band {
    int top, bottom, line_height;
};

// Bands of rows that carry ink but lie in no line the engine found: lines its page layout dropped (a short
// first line such as "بسمه تعالی" often is).
QList<Band> missed_bands(const PreparedPage& page, const QList<OcrLine>& lines) {
    const int height = page.ink_rows.size();
    QList<Band> bands;
    if (height == 0)
        return bands;
    QList<int> heights;
    for (const OcrLine& l : lines)
        heights.append(l.box.height());
    std::sort(heights.begin(), heights.end());
    // The typical line height is the median of the found lines' heights. With no lines it is 0.12
    // of the dpi, for example 36 px at 300 dpi.
    const int line_height = heights.isEmpty() ? int(page.dpi * 0.12) : heights.at(heights.size() / 2);
    QVector<bool> covered(height, false);
    // Each found line covers its box plus a quarter line height above and below. With a 40 px
    // line, that adds 10 rows on each side.
    for (const OcrLine& l : lines)
        for (int y = std::max(0, l.box.top() - line_height / 4);
             y <= std::min(height - 1, l.box.bottom() + line_height / 4); ++y)
            covered[y] = true;
    // A row counts as ink only when its ink_rows value reaches at least 3, or width / 300 if that
    // is larger. A 2480 px wide page needs 8.
    const int min_ink = std::max(3, page.grey.width() / 300);
    int start = -1, last = -1;
    // A run of ink rows is kept only when it is at least 2/5 of a line height tall, for example 16
    // rows for a 40 px line. It is then widened by a third of a line height on each side, clamped
    // to the picture.
    auto close = [&] {
        if (start >= 0 && last - start + 1 >= line_height * 2 / 5)
            bands.append(
                Band{std::max(0, start - line_height / 3), std::min(height - 1, last + line_height / 3), line_height});
        start = last = -1;
    };
    for (int y = 0; y < height; ++y) {
        const bool ink = !covered[y] && page.ink_rows[y] >= min_ink;
        if (ink) {
            if (start < 0)
                start = y;
            last = y;
        } else if (start >= 0 && y - last > line_height / 3) {
            close();
        }
    }
    close();
    return bands;
}

} // namespace

QList<OcrLine> read_lines(const PreparedPage& page, OcrLanguage language, QString* raw_text) {
    EngineLease engine(language);
    const QImage& image = page.grey;
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    // The picture is passed as 1 byte per pixel with its own row stride, so page.grey must be an
    // 8-bit single-channel picture.
    engine->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    engine->SetSourceResolution(int(std::lround(page.dpi)));
    if (engine->Recognize(nullptr) != 0)
        throw UserError(QStringLiteral("خواندن متن صفحه انجام نشد."));
    // The raw text is the engine's full-page reading only; lines recovered from bands are not
    // included.
    if (raw_text)
        *raw_text = take_text(engine->GetUTF8Text());
    QList<OcrLine> lines;
    collect_lines(engine.get(), lines);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const OcrLine& l) { return l.words.isEmpty(); }),
                lines.end());

    // Lines the layout missed: read each band as one block and put its lines where they stand on the page.
    const QList<Band> bands = missed_bands(page, lines);
    if (!bands.isEmpty()) {
        for (const Band& band : bands) {
            // A band less than two line heights tall is read as one raw line; a taller band is
            // read as a single block.
            engine->SetPageSegMode(band.bottom - band.top < band.line_height * 2 ? tesseract::PSM_RAW_LINE
                                                                                 : tesseract::PSM_SINGLE_BLOCK);
            // The band's ink with a white margin, as a picture of its own (rows of the page picture).
            const QPair<int, int> ink = ink_columns(image, band.top, band.bottom);
            // A negative first column means the band has no ink columns, so the band is skipped.
            if (ink.first < 0)
                continue;
            const int pad = band.line_height;
            const int left = std::max(0, ink.first - pad);
            const int right = std::min(image.width() - 1, ink.second + pad);
            // The band is given to the engine as a pointer into the page buffer with the page's
            // stride, so nothing is copied. Results come back relative to the band, which is why
            // boxes are moved by (left, top) below.
            engine->SetImage(image.constBits() + qint64(band.top) * image.bytesPerLine() + left, right - left + 1,
                             band.bottom - band.top + 1, 1, int(image.bytesPerLine()));
            engine->SetSourceResolution(int(std::lround(page.dpi)));
            if (engine->Recognize(nullptr) != 0)
                continue;
            QList<OcrLine> found;
            // Band results keep only words with confidence of 50 or more.
            collect_lines(engine.get(), found, /*min_confidence=*/50);
            for (OcrLine line : found) {
                if (line.words.isEmpty())
                    continue;
                line.box.translate(left, band.top);
                for (OcrWord& w : line.words)
                    w.box.translate(left, band.top);
                // Each recovered line goes in before the first line whose top is not above its
                // own, which keeps lines ordered by their top.
                int at = 0;
                while (at < lines.size() && lines[at].box.top() < line.box.top())
                    ++at;
                lines.insert(at, line);
            }
        }
        // Band reading changes the page mode, so automatic layout is set again before the engine
        // goes back to the pool.
        engine->SetPageSegMode(tesseract::PSM_AUTO);
    }
    // A line whose words contain any right-to-left letter is marked right to left even if the
    // engine's paragraph said otherwise. No line is ever switched to left to right here.
    for (OcrLine& line : lines) {
        QString all;
        for (const OcrWord& w : line.words)
            all += w.text;
        if (has_right_to_left(all))
            line.right_to_left = true;
    }
    return lines;
}

} // namespace ocr_detail
} // namespace tavindo
