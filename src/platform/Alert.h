#pragma once

#include <QString>

// A message for the user with its title: what an operation asks the window to show with one
// "好" button. Operations below the widgets return these instead of opening dialogs.
struct Alert
{
    QString title;
    QString message;

    bool operator==(const Alert &) const = default;
};
