/*
 * Checks the sentence a user reads after the recognition helper ends early, built from whether a
 * signal ended it, the signal number or exit code, and the tail of its error output. Each EndCase
 * row carries these inputs and the full expected sentence; one parameterised test hands every row
 * to HelperFailure::describe and compares the result whole, so wording and full-width punctuation
 * count too.
 */
#include "speech/HelperFailure.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace pelko;

namespace {

struct EndCase {
    const char *what;
    bool bySignal;
    // Read together with bySignal: a signal number if that is true, an exit code if not.
    int code;
    // May hold several lines, warnings among them. A reason is taken from a line marked "error: ",
    // without the mark, or from an assertion; a plain warning yields none.
    const char *errorTail;
    const char *message;
};

class HelperEnd : public ::testing::TestWithParam<EndCase> {};

} // namespace

TEST_P(HelperEnd, SaysHowTheHelperEndedWithTheLibrarysLastErrorOnly)
{
    const EndCase &c = GetParam();
    EXPECT_EQ(HelperFailure::describe(c.bySignal, c.code, QString::fromUtf8(c.errorTail)).userMessage(), QString::fromUtf8(c.message))
        << c.what;
}

// SIGKILL and SIGTERM keep their fixed sentence even after a library error, while a crash or an
// exit appends the reason after a full-width colon if there is one. Exit code 3 with "error:
// failed to open" ends in "failed to open"; exit code 1 with "a warning" stops after the code.
INSTANTIATE_TEST_SUITE_P(
    SignalsAndExits, HelperEnd,
    ::testing::Values(
        EndCase{"killed", true, SIGKILL, "whisper_model_load: WARN no tensors loaded from model file",
                "识别失败：语音识别程序被强行结束（信号 9），可能是内存不足"},
        EndCase{"crashed after a warning", true, SIGSEGV, "whisper_init_state: a warning\n",
                "识别失败：语音识别程序异常终止（信号 11）"},
        EndCase{"crashed after an error and a later warning", true, SIGSEGV,
                "error: whisper_model_load: tensor 'x' has wrong size\nwhisper_init_state: a warning",
                "识别失败：语音识别程序异常终止（信号 11）：whisper_model_load: tensor 'x' has wrong size"},
        EndCase{"aborted by a ggml assertion", true, SIGABRT, "ggml.c:1234: GGML_ASSERT(n_dims <= 4) failed\n",
                "识别失败：语音识别程序异常终止（信号 6）：ggml.c:1234: GGML_ASSERT(n_dims <= 4) failed"},
        EndCase{"aborted by a C assertion", true, SIGABRT, "pelko-transcribe: a.c:3: f: Assertion `n > 0' failed.",
                "识别失败：语音识别程序异常终止（信号 6）：pelko-transcribe: a.c:3: f: Assertion `n > 0' failed."},
        EndCase{"an empty mark", true, SIGSEGV, "error: \n", "识别失败：语音识别程序异常终止（信号 11）"},
        // The folders of the machine the library was built on are no business of the user's.
        EndCase{"a ggml assertion with its build path", true, SIGABRT,
                "/home/builder/whisper.cpp-1.9.3/ggml/src/ggml.c:1804: GGML_ASSERT(obj_new) failed",
                "识别失败：语音识别程序异常终止（信号 6）：ggml.c:1804: GGML_ASSERT(obj_new) failed"},
        EndCase{"a C assertion with its build path", true, SIGABRT,
                "pelko-transcribe: /tmp/b/src/whisper.cpp:12: int f(): Assertion `n > 0' failed.",
                "识别失败：语音识别程序异常终止（信号 6）：pelko-transcribe: whisper.cpp:12: int f(): Assertion `n > 0' failed."},
        EndCase{"asked to end from outside", true, SIGTERM, "", "识别失败：语音识别程序被外部结束（信号 15，SIGTERM）"},
        EndCase{"interrupted", true, SIGINT, "", "识别失败：语音识别程序被外部结束（信号 2，SIGINT）"},
        // An end from outside is its own cause: what the library said before it is no reason.
        EndCase{"ended from outside after a library error", true, SIGTERM, "error: whisper_full_with_state: failed to encode",
                "识别失败：语音识别程序被外部结束（信号 15，SIGTERM）"},
        EndCase{"killed after a library error", true, SIGKILL, "error: whisper_full_with_state: failed to encode",
                "识别失败：语音识别程序被强行结束（信号 9），可能是内存不足"},
        EndCase{"exited", false, 1, "a warning", "识别失败：语音识别程序意外退出（退出码 1）"},
        EndCase{"exited after an error", false, 3, "error: failed to open", "识别失败：语音识别程序意外退出（退出码 3）：failed to open"}));
