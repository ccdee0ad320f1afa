#pragma once

#include "studio/ExportFlow.h"
#include "studio/ExportRunner.h"
#include "studio/SlotWorkflow.h"

#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// Plays the window's part around a design: answers questions from a script, records every alert
// and question in the order they come, keeps the status line, the name field and the state of
// the save button, and runs exports through a real ExportRunner.
class FlowHarness
{
public:
    FlowHarness()
    {
        QObject::connect(&runner, &ExportRunner::exportRunningChanged, [this](bool running) {
            buttonTitle = running ? ExportFlow::busyButtonTitle : runner.savedButtonTitle();
            buttonEnabled = !running;
        });
        QObject::connect(&runner, &ExportRunner::finished,
                         [this](const ExportTask &task, const ExportOutcome &outcome) {
                             ExportFlow::Report r = ExportFlow::finish(design, task, outcome);
                             show(r.studio);
                             report = r;
                         });
    }

    StudioDesign design;
    ExportRunner runner;

    // What was shown: "alert:<title>", "ask:<title>", "name:<name field>".
    QStringList events;
    QList<Question> questions;
    // The buttons pressed, one per question, in order; a question beyond the script is dismissed.
    QList<int> answers;

    std::optional<QString> status;
    QString nameField;
    QString buttonTitle = ExportFlow::defaultButtonTitle;
    bool buttonEnabled = true;
    std::optional<ExportFlow::Report> report;

    FlowPrompts prompts()
    {
        return {[this](const Alert &alert) { events.append("alert:" + alert.title); },
                [this](const Question &question) {
                    events.append("ask:" + question.title);
                    questions.append(question);
                    return answers.isEmpty() ? -1 : answers.takeFirst();
                },
                [this] { events.append("name:" + (nameField = design.skinName())); }};
    }

    void show(const StudioResult &result)
    {
        if (result.alert) {
            events.append("alert:" + result.alert->title);
        }
        if (result.skinNameChanged) {
            nameField = design.skinName();
        }
        if (result.status) {
            status = result.status;
        }
    }

    // Prepares and, when it goes ahead, starts an export; true when it started.
    bool start(ExportCompletion completion = ExportCompletion::None)
    {
        report.reset();
        ExportFlow::Preparation preparation =
            ExportFlow::prepare(design, completion, runner.isExporting(), prompts());
        show(preparation.studio);
        return preparation.task && runner.start(*preparation.task, buttonTitle);
    }

    // Waits for the running export's report.
    void waitForReport()
    {
        QSignalSpy spy(&runner, &ExportRunner::finished);
        ASSERT_TRUE(spy.wait(60000)) << "no report";
        ASSERT_TRUE(report);
    }

    // A whole save: prepare, run, report. The report is empty when the export did not start.
    std::optional<ExportFlow::Report> save(ExportCompletion completion = ExportCompletion::None)
    {
        if (!start(completion)) {
            return std::nullopt;
        }
        waitForReport();
        return report;
    }
};
