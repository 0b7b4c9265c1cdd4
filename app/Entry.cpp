#include "app/Entry.h"

#include "app/Unit1.h"

int RunVerdigris(THost& host, const std::string& programPath)
{
    static RandomSource random;  // lives, like the window, until the process ends
    random.Next();
    TApplication application(host, TitleFromProgramPath(programPath));
    try {
        application.Initialize();
        application.CreateForm<TForm1>(random);
        application.Run();
    } catch (const Exception& error) {
        application.ShowException(error);
    }
    return 0;
}
