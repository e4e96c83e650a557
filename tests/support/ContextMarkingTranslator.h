#pragma once

// A translator that answers every lookup with the string table's name before the text,
// "[Downloads]完成", so that a test sees under which table a text was looked up. Installed
// while it lives.
#include <QCoreApplication>
#include <QTranslator>

namespace pelko::test {

class ContextMarkingTranslator : public QTranslator {
public:
    ContextMarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~ContextMarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        return QLatin1Char('[') + QString::fromUtf8(context) + QLatin1Char(']') + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }

    // The text as looked up under `context`.
    static QString marked(const char *context, const QString &text)
    {
        return QLatin1Char('[') + QString::fromUtf8(context) + QLatin1Char(']') + text;
    }
};

} // namespace pelko::test
