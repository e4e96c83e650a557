#pragma once

#include <QString>

namespace pelko {

// What the browser's error view says for the browser's failure code (LoadFailure): a page
// whose render process died stopped working and is loaded again; every other failure is one
// of the network.
struct BrowserErrorText {
    QString symbol;
    QString title;
    QString hint;
    QString action;

    static BrowserErrorText of(int failureCode);
};

} // namespace pelko
