/*
 * Supplies the texts, colour and language lists of a spoken-language menu. The codes and the names
 * come from two passes over the same model list with the same filter, so equal positions belong
 * together; a filter changed in one must be changed in the other.
 */
#include "SpokenLanguageItems.h"

#include "common/Darkroom.h"
#include "speech/SpeechModel.h"

#include <QCoreApplication>

namespace pelko {

QString SpokenLanguageItems::automaticTitle()
{
    return QCoreApplication::translate("Player", "自动识别语言");
}

QString SpokenLanguageItems::sectionTitle()
{
    return QCoreApplication::translate("Player", "视频里说的是");
}

QColor SpokenLanguageItems::sectionColor()
{
    return Darkroom::textTertiary();
}

QStringList SpokenLanguageItems::codes()
{
    QStringList list;
    for (const SpeechModel::Language &language : SpeechModel::languages()) {
        if (language.code != automaticCode())
            list.append(language.code);
    }
    return list;
}

QStringList SpokenLanguageItems::names()
{
    QStringList list;
    for (const SpeechModel::Language &language : SpeechModel::languages()) {
        if (language.code != automaticCode())
            list.append(language.label);
    }
    return list;
}

} // namespace pelko
