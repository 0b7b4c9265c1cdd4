#include "app/Entry.h"

#include "app/Unit1.h"

int RunVerdigris(THost& host, const std::string& programPath, const StartupActions& actions)
{
    // The random source and the application with its window live until the
    // process ends: in a browser the event loop goes on after this returns.
    static RandomSource random;
    random.Next();
    static TApplication application(host, TitleFromProgramPath(programPath));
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
