// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class AppManagerModel;

// The reloads of the window, one after the other: one asked for while another runs follows
// it once, however often it was asked, and a reload asked for once the first load of the run
// has ended keeps what the user looks at.
class ReloadSequence : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReloadSequence)

public:
    // What the window shows once a load has ended.
    enum class View {
        FirstOfRun, // the run's first load: the category of the last run
        Reset,      // a reload asked for before the first load had ended: all applications
        Kept,       // the view the user had
    };
    Q_ENUM(View)

    explicit ReloadSequence(AppManagerModel *model, QObject *parent = nullptr);

    void request();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // After the model's loadAppInfosFinished; a reload that waited starts after this.
    void loaded(ReloadSequence::View view);

private:
    void onLoaded();

    AppManagerModel *m_model;
    bool m_loaded = false;      // the first load has ended
    bool m_running = false;     // asked for and not ended yet
    bool m_again = false;       // asked for again while one ran
    bool m_keepPending = false; // the running one keeps the view
};
