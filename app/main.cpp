// verdigris: the window program.
#include "app/Entry.h"
#include "host/qt/QtHost.h"

int main(int argc, char** argv)
{
    QtHost host(argc, argv);
    return RunVerdigris(host, argc > 0 ? argv[0] : "verdigris");
}
