#pragma once

#include <QApplication>
#include <QString>

#include <exception>

// The application object: its title, the creation of the main window, the message loop, and the
// default display of exceptions that handlers let through.
class TApplication
{
public:
    TApplication(int &Argc, char **Argv);
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;
    ~TApplication();

    void Initialize();
    // Creates the main window. A fatal error while it is made (no preview device, a sheet
    // without texture) is shown and ends the program with exit code 1.
    template<class Form>
    void CreateForm(Form *&Reference)
    {
        try {
            Reference = new Form;
            MainForm = Reference;
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    // Shows the main window and runs the message loop until it is closed. Returns the exit code.
    int Run();

    QString Title;

    // Shows Error the way the application shows every exception: fatal errors end the program,
    // all others are shown in an error box and the program carries on.
    static void HandleException(std::exception_ptr Error);
    // Shows Message in the error box: error icon, one OK button, the application's title.
    static void ShowException(const QString &Message);

private:
    // Sets what the window system must know before the application object starts it; returns
    // Argc, so that it can run first in the constructor.
    static int &prepareWindowSystem(int &Argc);

    QApplication Qt;
    QWidget *MainForm = nullptr;
};

// The one application object, valid between its construction and destruction.
extern TApplication *Application;

// Returns Message with a period appended when its last character sorts after the period.
QString withClosingPeriod(const QString &Message);

// Runs a handler so that no exception crosses a Qt frame: whatever it throws goes to the
// application's default display, and the program carries on.
template<class Handler>
void guard(Handler &&Run) noexcept
{
    try {
        Run();
    } catch (...) {
        TApplication::HandleException(std::current_exception());
    }
}
