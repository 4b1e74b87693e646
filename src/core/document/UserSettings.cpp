/*
 * Keeps the user's settings as one small JSON object. Loading goes from the file's type and size
 * through the format tag to the layout, and a failure at any of these gives plain defaults; the
 * remaining values are read one by one, so a bad one costs only itself. Saving writes the same
 * keys, with LayoutFields serving both directions for the layout. A new key therefore has to be
 * added to both load and save, while a new layout field needs just its row in the table.
 */
#include "core/document/UserSettings.h"

#include "core/image/ImageErrors.h"
#include "core/image/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace strobilo {

namespace {

// Compared as a whole on loading, so changing this text makes files already written load as
// defaults.
const QString FormatTag = QStringLiteral("strobilo-settings-1");
constexpr qint64 LargestFile = 64 * 1024;

// Ties a JSON key to a member of LayoutSettings and its accepted range, both ends included. A
// field added later needs mayBeMissing set, or files written before it lose all their settings.
struct LayoutField {
    const char *key;
    std::int32_t LayoutSettings::*field;
    std::int32_t min;
    std::int32_t max;
    // Files from before the field existed lack it; they load with its default.
    bool mayBeMissing = false;
};

// Every field with the values the program can work with.
const LayoutField LayoutFields[] = {
    {"orientation", &LayoutSettings::orientation, 0, 3},
    {"sequence", &LayoutSettings::sequence, 0, 1},
    {"stampSide", &LayoutSettings::stampSide, 0, 1},
    {"pattern", &LayoutSettings::pattern, 0, 3},
    {"pixelFormat", &LayoutSettings::pixelFormat, 0, 1},
    {"backColor", &LayoutSettings::backColor, 0, 0x00FFFFFF},
    {"lineSpacing", &LayoutSettings::lineSpacing, LineSpacingRange.min, LineSpacingRange.max},
    {"stripGap", &LayoutSettings::stripGap, StripGapRange.min, StripGapRange.max},
    {"timeLapse", &LayoutSettings::timeLapse, TimeLapseRange.min, TimeLapseRange.max},
    {"labelWidth", &LayoutSettings::labelWidth, 0, 1000},
    {"labelHeight", &LayoutSettings::labelHeight, 0, 1000},
    {"threshold", &LayoutSettings::threshold, 0, ThresholdRange.max, true},
    {"scaleBar", &LayoutSettings::scaleBar, 0, 1, true},
    {"positionCrosses", &LayoutSettings::positionCrosses, 0, 1, true},
};

// An absent point is written as an empty array, which pointFromJson turns back into nothing
// because it asks for exactly two numbers.
QJsonArray pointToJson(const std::optional<QPoint> &point)
{
    return point ? QJsonArray{point->x(), point->y()} : QJsonArray{};
}

std::optional<QPoint> pointFromJson(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 2 || !array[0].isDouble() || !array[1].isDouble())
        return std::nullopt;
    // toInt() gives 0 for a number that is not whole, so [1.5, 20] is read as (0, 20).
    return QPoint(array[0].toInt(), array[1].toInt());
}

// Builds on pointFromJson and then asks for positive sides: [0, 600] gives no size, and so does
// [800.5, 600], whose width is read as 0.
std::optional<QSize> sizeFromJson(const QJsonValue &value)
{
    const std::optional<QPoint> pair = pointFromJson(value);
    if (!pair || pair->x() <= 0 || pair->y() <= 0)
        return std::nullopt;
    return QSize(pair->x(), pair->y());
}

QJsonArray sizeToJson(const std::optional<QSize> &size)
{
    return size ? QJsonArray{size->width(), size->height()} : QJsonArray{};
}

// Skips entries that are not text or are empty, without counting them, and keeps the first
// RecentFilmCount of the rest in file order. Duplicates in the file stay until withRecentFilm is
// called for that film.
QStringList filmsFromJson(const QJsonValue &value)
{
    QStringList films;
    for (const QJsonValue &film : value.toArray()) {
        if (film.isString() && !film.toString().isEmpty() && films.size() < UserSettings::RecentFilmCount)
            films << film.toString();
    }
    return films;
}

std::optional<LayoutSettings> layoutFromJson(const QJsonObject &object)
{
    // Starting from the new user's layout gives the fields that may be missing their values.
    LayoutSettings layout = newUserLayoutSettings();
    for (const LayoutField &field : LayoutFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined() && field.mayBeMissing)
            continue;
        if (!value.isDouble())
            return std::nullopt;
        // In range before it is converted: a double beyond int's range
        // (1e300, 2^53) has no int value to compare with.
        const double number = value.toDouble();
        // Asking for "not inside" rather than "below or above" would also turn away a NaN. A
        // fraction is refused, not rounded: for orientation 2.0 passes as 2, while 2.5 fails the
        // whole layout.
        if (!(number >= field.min && number <= field.max) || number != std::trunc(number))
            return std::nullopt;
        layout.*field.field = std::int32_t(number);
    }
    return layout;
}

}  // namespace

LayoutSettings newUserLayoutSettings()
{
    LayoutSettings layout = defaultLayoutSettings();
    layout.pixelFormat = 1;
    return layout;
}

QStringList withRecentFilm(QStringList films, const QString &fileName)
{
    // Removing comes before prepending, otherwise the new entry would go too. Reopening the third
    // of eight films moves it to the front and leaves eight; a new ninth film pushes out the last
    // one.
    films.removeAll(fileName);
    films.prepend(fileName);
    while (films.size() > UserSettings::RecentFilmCount)
        films.removeLast();
    return films;
}

UserSettingsFile::UserSettingsFile(QString path)
    : path_(std::move(path))
{
}

QString UserSettingsFile::standardPath()
{
    // The generic location does not include the program's name, so the path adds its own
    // subfolder; save() creates it when needed.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("strobilo/settings.json"));
}

UserSettings UserSettingsFile::load() const
{
    QFile file(path_);
    const QFileInfo info(path_);
    // The type is tested before opening, since opening a pipe could wait for a writer. isFile()
    // follows symbolic links, so a link to a regular file is read. Exactly 64 KiB is still
    // accepted.
    if (!info.isFile() || info.size() > LargestFile || !file.open(QIODevice::ReadOnly))
        return UserSettings{};
    // Text that does not parse gives an empty object here, whose missing tag fails the comparison
    // below; damaged and foreign files thus take the same way out.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("format")).toString() != FormatTag)
        return UserSettings{};
    const std::optional<LayoutSettings> layout = layoutFromJson(root.value(QStringLiteral("layout")).toObject());
    // One bad layout field discards the folders, films and window places as well, as nothing has
    // been copied into settings yet.
    if (!layout)
        return UserSettings{};
    UserSettings settings;
    settings.layout = *layout;
    settings.lastFilmFolder = root.value(QStringLiteral("lastFilmFolder")).toString();
    settings.lastSaveFolder = root.value(QStringLiteral("lastSaveFolder")).toString();
    settings.recentFilms = filmsFromJson(root.value(QStringLiteral("recentFilms")));
    settings.mainWindowPosition = pointFromJson(root.value(QStringLiteral("mainWindow")));
    settings.mainWindowSize = sizeFromJson(root.value(QStringLiteral("mainWindowSize")));
    settings.mainWindowMaximised = root.value(QStringLiteral("mainWindowMaximised")).toBool();
    settings.layoutDialogPosition = pointFromJson(root.value(QStringLiteral("layoutDialog")));
    // Files written before runs could measure have no such key: off.
    settings.measureRuns = root.value(QStringLiteral("measureRuns")).toBool();
    return settings;
}

void UserSettingsFile::save(const UserSettings &settings) const
{
    QJsonObject layout;
    // Values are written as they are, without a range check; one outside its row's range would
    // make the next load fall back to the defaults.
    for (const LayoutField &field : LayoutFields)
        layout.insert(QLatin1String(field.key), settings.layout.*field.field);
    const QJsonObject root{
        {QStringLiteral("format"), FormatTag},
        {QStringLiteral("layout"), layout},
        {QStringLiteral("lastFilmFolder"), settings.lastFilmFolder},
        {QStringLiteral("lastSaveFolder"), settings.lastSaveFolder},
        {QStringLiteral("recentFilms"), QJsonArray::fromStringList(settings.recentFilms)},
        {QStringLiteral("mainWindow"), pointToJson(settings.mainWindowPosition)},
        {QStringLiteral("mainWindowSize"), sizeToJson(settings.mainWindowSize)},
        {QStringLiteral("mainWindowMaximised"), settings.mainWindowMaximised},
        {QStringLiteral("layoutDialog"), pointToJson(settings.layoutDialogPosition)},
        {QStringLiteral("measureRuns"), settings.measureRuns},
    };
    // A folder that cannot be made shows as the file's own refusal below.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QByteArray text = QJsonDocument(root).toJson();
    try {
        // The lambda reports a short write as a failure, so that a partly written text does not
        // count as saved.
        saveFileSafely(path_, {}, [&](QIODevice &file) { return file.write(text) == text.size(); });
    } catch (const FileWriteError &error) {
        // A link to a device or pipe (to /dev/null, say) is the user's way
        // of keeping no settings.
        if (error.reason() != FileWriteError::Reason::NotARegularFile)
            throw;
    }
}

}  // namespace strobilo
