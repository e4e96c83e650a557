#pragma once

#include <QString>
#include <QUrl>

namespace pelko {

// What the browser's error view says for the browser's failure code (LoadFailure): a page
// whose render process died stopped working and is loaded again; a site whose certificate is
// not trusted is named, with no way on to it; every other failure is one of the network.
struct BrowserErrorText {
    QString symbol;
    QString title;
    QString hint;
    QString action;

    // `page` is the failed address.
    static BrowserErrorText of(int failureCode, const QUrl &page = {});
};

} // namespace pelko
