/*
 * Hands out one list of film endings, built at the first call and shared by reference from then
 * on, so callers may hold the reference until the program's static objects are destroyed.
 */
#include "core/film/FilmFileTypes.h"

namespace strobilo {

const QStringList &filmFileEndings()
{
    static const QStringList endings = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("avi"),
                                        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("wmv"),
                                        QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("ts"),
                                        QStringLiteral("3gp"), QStringLiteral("ogv"), QStringLiteral("flv")};
    return endings;
}

}  // namespace strobilo
