#include "application.h"
#include "form1.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    return App.Run();
}
