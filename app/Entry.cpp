#include "app/Entry.h"

#include "app/Unit1.h"

int RunVerdigris(THost& host, const std::string& programPath, const StartupActions& actions)
{
    static RandomSource random;  // lives, like the window, until the process ends
    random.Next();
    TApplication application(host, TitleFromProgramPath(programPath));
    try {
        application.Initialize();
        TForm1& form = application.CreateForm<TForm1>(random);
        ApplyStartup(application, form, actions);
        application.Run();
    } catch (const Exception& error) {
        application.ShowException(error);
    }
    return 0;
}
