// The program's modal message boxes, each owned by the window given.
#pragma once

#include <QString>

class QWidget;

// "알림", exclamation icon, OK.
void ShowNotice(QWidget* owner, const QString& text);

// "확인", question icon, Yes and No with Yes the default; true on Yes only.
bool AskYesNo(QWidget* owner, const QString& text);

// The box for an exception that escaped an event handler.
void ShowExceptionBox(const QString& message);
