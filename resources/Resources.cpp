/*
 * Registers the compiled-in fonts once, on the first call of whichever public function comes
 * first, and answers their family names from then on.
 */
#include "resources/Resources.h"

#include <QFontDatabase>
#include <QStringList>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside strobilo.
static void initCompiledResources()
{
    Q_INIT_RESOURCE(strobilo);
}

namespace strobilo {

namespace {

QString registerFont(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    // A font that fails to load has id -1 and no families, which gives an empty name.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

struct LoadedFonts {
    QString label;
    QString dialog;
};

const LoadedFonts &loadedFonts()
{
    static const LoadedFonts fonts = [] {
        // Must come before registerFont, whose paths lie in these resources.
        initCompiledResources();
        return LoadedFonts{registerFont(QStringLiteral(":/fonts/DejaVuSansMono.ttf")),
                           registerFont(QStringLiteral(":/fonts/DejaVuSans.ttf"))};
    }();
    return fonts;
}

}  // namespace

void ensureResourcesLoaded()
{
    loadedFonts();
}

QString labelFontFamily()
{
    return loadedFonts().label;
}

QString dialogFontFamily()
{
    return loadedFonts().dialog;
}

}  // namespace strobilo
