#include "toolkit/StandardStreams.h"

#if !defined(_WIN32)
#include <stdio_ext.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int CloseStandardStreams(std::string_view program, int status)
{
    // A write that failed before may have left no reason; the flush and the
    // close try again with what is still buffered, and give one.
    errno = 0;
    std::cout.flush();
    const bool failedBefore = !std::cout || std::ferror(stdout) != 0;
    int reason = errno;
    // A standard output that was closed before we started is no failure
    // when nothing was written to it.
#if defined(_WIN32)
    // Windows' C library cannot tell what is buffered: a flush that fails is
    // one that had something to write.
    const bool pending = std::fflush(stdout) != 0;
    if (pending) reason = errno;
#else
    const bool pending = __fpending(stdout) != 0;
#endif
    const bool failedClosing = std::fclose(stdout) != 0 && (pending || errno != EBADF);
    if (failedClosing) reason = errno;
    if (failedBefore || failedClosing) {
        std::string message = std::string(program) + ": cannot write standard output";
        if (reason != 0) message += std::string(": ") + std::strerror(reason);
        std::fprintf(stderr, "%s\n", message.c_str());
        if (status == 0) status = 1;
    }
    std::cerr.flush();
    // Standard error stays open for whatever the runtime may still report;
    // a failure to write it can only be told by the status.
    if ((std::fflush(stderr) != 0 || std::ferror(stderr) != 0) && status == 0) status = 1;
    return status;
}
