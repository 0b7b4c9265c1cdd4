// verdigris on a web page: the window program with the browser as its host.
#include "app/Entry.h"
#include "host/web/WebHost.h"

int main()
{
    static WebHost host;  // outlives main, which the browser's event loop does too
    return RunVerdigris(host, "verdigris");
}
