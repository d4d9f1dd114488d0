#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "MessageBoxes.h"
#include "PairsiftApplication.h"
#include "RunningWork.h"
#include "SignalClose.h"
#include "TFormMain.h"
#include "platform/Platform.h"

namespace {

// Long enough for a file's last deletion steps on a sound disk; a step that hangs
// on a share is not waited for (the next check puts its file back).
constexpr std::chrono::milliseconds kFileInHandWait{800};

}  // namespace

int main(int argc, char** argv) {
    pairsift::platform::KeepAllocatorPoolsFew();
    PairsiftApplication app(argc, argv);
    try {
        TFormMain FormMain;
        new SignalClose(&FormMain);  // owned by the window
        FormMain.show();
        const int status = PairsiftApplication::exec();
        if (RunningWork::Any()) {
            // A worker may hang in the system: the program leaves without it,
            // and without destructors that could run under it.
            RunningWork::AwaitFilesInHand(kFileInHandWait);
            std::fflush(nullptr);
            std::_Exit(status);
        }
        return status;
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
    return 1;
}
