// The real window on the Qt host, started as the program starts: one draw of
// the random source discarded, then the window created and shown.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "app/Unit1.h"
#include "host/qt/QtHost.h"

struct QtSession {
    QtSession() : host(argc, argv), application(host, "verdigris")
    {
        random.Next();
        form = &application.CreateForm<TForm1>(random);
        window = host.WindowOf(*form);
        window->show();
    }

    QPushButton* Button(const QString& caption) const
    {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == caption) return button;
        return nullptr;
    }

    int argc = 1;
    char arg0[10] = "verdigris";
    char* argv[2] = {arg0, nullptr};
    QtHost host;  // owns the QApplication
    RandomSource random;
    TApplication application;
    TForm1* form = nullptr;
    QWidget* window = nullptr;
};
