// Cancellation cannot be swallowed by accident: every `catch (...)` of the program rethrows, keeps
// the exception, calls rethrowIfCancelled(), or follows a handler of CancelledError in its own
// chain, where swallowing it is a stated choice.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The text with comments and string and character literals blanked, positions kept.
QString codeOnly(const QString &text)
{
    QString code = text;
    // What the current character belongs to; only text in the state `code` survives.
    enum class In { code, lineComment, blockComment, string, character } in = In::code;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        switch (in) {
        case In::code:
            if (c == '/' && next == '/')
                in = In::lineComment;
            else if (c == '/' && next == '*')
                in = In::blockComment;
            else if (c == '"')
                in = In::string;
            else if (c == '\'')
                in = In::character;
            else
                continue;
            // Reached only when a comment or literal has just begun, since plain code continues
            // the loop above. It blanks the opening mark.
            code[i] = ' ';
            break;
        case In::lineComment:
            // Line breaks in comments are kept, because swallowingCatches counts them to find a
            // line number.
            if (c == '\n')
                in = In::code;
            else
                code[i] = ' ';
            break;
        case In::blockComment:
            if (c == '*' && next == '/') {
                // Both characters of the closing mark go at once, so its slash is not read again
                // as the start of another comment.
                code[i] = code[i + 1] = ' ';
                ++i;
                in = In::code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case In::string:
        case In::character:
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal.
            if (c == '\\') {
                code[i] = ' ';
                if (i + 1 < code.size())
                    code[++i] = ' ';
            } else {
                if (c == (in == In::string ? '"' : '\''))
                    in = In::code;
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// Finds the bracket that balances the one at `at`, which must be `open`, or gives -1 when the text
// ends first. To search backwards, pass step -1 and swap the pair. In "{ { } }" from index 0 the
// depth goes 1, 2, 1, 0 and the result is 6.
qsizetype matching(const QString &code, qsizetype at, QChar open, QChar close, int step)
{
    int depth = 0;
    for (qsizetype i = at; i >= 0 && i < code.size(); i += step) {
        if (code[i] == open)
            ++depth;
        else if (code[i] == close && --depth == 0)
            return i;
    }
    return -1;
}

// Gives -1 when only white space is left, so callers check the index before using it.
qsizetype skipSpaceBack(const QString &code, qsizetype i)
{
    while (i >= 0 && code[i].isSpace())
        --i;
    return i;
}

// Whether an earlier handler of the same try handles CancelledError.
bool followsCancelledHandler(const QString &code, qsizetype catchAt)
{
    // Walks back over the handlers of one try, each from its closing brace to its parameter to the
    // word catch. For "try { f(); } catch (const CancelledError &) { } catch (...) { }" it jumps
    // over the empty block, finds the type in the parentheses and returns true.
    qsizetype i = skipSpaceBack(code, catchAt - 1);
    while (i >= 0 && code[i] == '}') {
        // Jumping over whole blocks keeps handlers nested inside them out of the search; they
        // belong to another try and do not protect this one.
        const qsizetype blockOpen = matching(code, i, '}', '{', -1);
        if (blockOpen < 0)
            return false;
        i = skipSpaceBack(code, blockOpen - 1);
        if (i < 0 || code[i] != ')')
            return false; // the try block itself
        const qsizetype parameterOpen = matching(code, i, ')', '(', -1);
        if (parameterOpen < 0)
            return false;
        if (code.mid(parameterOpen, i - parameterOpen).contains(QLatin1String("CancelledError")))
            return true;
        i = skipSpaceBack(code, parameterOpen - 1);
        // `i` stands on the last letter of the word, so the five characters from i - 4 have to
        // spell catch.
        if (i < 4 || code.mid(i - 4, 5) != QLatin1String("catch"))
            return false;
        i = skipSpaceBack(code, i - 5);
    }
    return false;
}

// The lines of the broad handlers that could swallow a cancellation.
QList<int> swallowingCatches(const QString &text)
{
    // The pattern ends with the opening brace, so the last matched character is where the body
    // starts.
    static const QRegularExpression broad(QStringLiteral(R"(\bcatch\s*\(\s*\.\.\.\s*\)\s*\{)"));
    // Only a bare "throw;" counts as rethrowing; throwing a new exception would replace the
    // cancellation.
    static const QRegularExpression passesOn(
        QStringLiteral(R"(\bthrow\s*;|std::current_exception\s*\(|\brethrowIfCancelled\s*\()"));
    const QString code = codeOnly(text);
    QList<int> lines;
    for (auto it = broad.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype bodyOpen = match.capturedEnd() - 1;
        const qsizetype bodyClose = matching(code, bodyOpen, '{', '}', 1);
        // A body that is never closed is taken up to the end of the text.
        const QString body = code.mid(bodyOpen, bodyClose < 0 ? -1 : bodyClose - bodyOpen);
        // The body comes from the blanked text, so a "throw;" inside a string or comment does not
        // excuse a handler.
        if (body.contains(passesOn) || followsCancelledHandler(code, match.capturedStart()))
            continue;
        lines << int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
    }
    return lines;
}

// A piece of code and whether its broad handler has to be reported.
struct CatchCase {
    const char *code;
    bool swallows;
};

class BroadCatch : public ::testing::TestWithParam<CatchCase> {};

TEST_P(BroadCatch, IsFoundWhenItCouldSwallowACancellation)
{
    const CatchCase &c = GetParam();
    EXPECT_EQ(!swallowingCatches(QString::fromUtf8(c.code)).isEmpty(), c.swallows) << c.code;
}

// The second case names "throw;" only in a string and a comment, so it is reported. In the seventh
// the CancelledError handler belongs to the inner try; it rethrows into the outer catch, which
// would swallow the cancellation.
INSTANTIATE_TEST_SUITE_P(Handlers, BroadCatch, ::testing::Values(
    CatchCase{"try { f(); } catch (...) { }", true},
    CatchCase{"try { f(); } catch (...) {\n  log(\"throw;\"); // throw;\n}", true},
    CatchCase{"try { f(); } catch (...) { rethrowIfCancelled(); return false; }", false},
    CatchCase{"try { f(); } catch (...) { cleanup(); throw; }", false},
    CatchCase{"try { f(); } catch (...) { error = std::current_exception(); }", false},
    CatchCase{"try { f(); } catch (const CancelledError &) { } catch (const std::exception &e) { g(e); } catch (...) { }", false},
    CatchCase{"try { try { f(); } catch (const CancelledError &) { throw; } } catch (...) { }", true},
    CatchCase{"try { if (a) { f(); } } catch (const std::exception &) { } catch (...) { }", true}));

TEST(BroadCatch, NoHandlerOfTheProgramSwallowsCancellation)
{
    QStringList found;
    for (const char *folder : {"src", "app"}) {
        QDirIterator files(QStringLiteral(PELKO_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // An unreadable file fails the test instead of passing unchecked.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            // Findings are gathered over all files first, so one failure message lists each place
            // as path and line.
            for (int line : swallowingCatches(QString::fromUtf8(file.readAll())))
                found << QStringLiteral("%1:%2").arg(file.fileName()).arg(line);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
