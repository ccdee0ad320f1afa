#pragma once

#include "studio/DesignState.h"

#include "model/SkinRegion.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QUndoStack;

// The undo history of the design. Every step holds the design's content before and after it
// (cheap copies of implicitly shared values) and its name for the status line; undoing a step
// puts its state before back, selection included, and redoing puts its state after back.
//
// A continuous edit (a canvas drag, a slider drag, typing in a field) is one step: its changes
// carry the same merge key and merge into the open step until finishContinuous() closes it, so
// two drags stay two steps. A merged step that ends where it started is dropped. The selection
// alone makes no step, but a step's undo brings back the selection it began with.
class DesignHistory
{
public:
    DesignHistory();
    ~DesignHistory();
    DesignHistory(const DesignHistory &) = delete;
    DesignHistory &operator=(const DesignHistory &) = delete;

    // The name a step gives a region between 「」: its title, or its key without one.
    static QString regionName(const SkinRegion &region);
    // That name between 「」 as step names and statuses show it; "区域" without a region.
    static QString quotedRegionName(const SkinRegion *region);
    // The status after an undo or a redo of the step called name.
    static QString undoneStatus(const QString &name);
    static QString redoneStatus(const QString &name);

    // Records a change of the design from before to after under name; nothing when the two
    // differ at most in the selection. A non-empty merge key continues the open continuous edit of
    // the same key (or opens one); an empty key is a step of its own and closes any open continuous
    // edit.
    void record(const DesignState &before, const DesignState &after, const QString &name,
                const QString &mergeKey = QString());
    // Closes the open continuous edit: the next change is a new step. Nothing when none is open.
    void finishContinuous();
    // The design as it was when the open continuous edit began; nothing when none is open.
    const std::optional<DesignState> &continuousStart() const { return m_openStart; }

    bool canUndo() const;
    bool canRedo() const;
    // The names of the step that undo() and redo() would take back or bring back; empty when
    // there is none.
    QString undoText() const;
    QString redoText() const;
    // Takes the last step back: state becomes the design before it. Returns the step's name;
    // nothing (and state untouched) when there is nothing to undo.
    std::optional<QString> undo(DesignState &state);
    // Brings the last undone step back: state becomes the design after it.
    std::optional<QString> redo(DesignState &state);
    // Forgets every step (a new design was loaded).
    void clear();
    // Called after every recorded change, undo and redo; an empty function for none.
    void setChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

    // The stack itself, for watching its canUndoChanged, canRedoChanged and indexChanged.
    const QUndoStack &stack() const { return *m_stack; }

private:
    void closeContinuous();
    void notifyChanged() const;

    std::unique_ptr<QUndoStack> m_stack;
    // Where a step's undo or redo writes its state; set only while undo() or redo() runs.
    DesignState *m_target = nullptr;
    QString m_openKey;
    std::optional<DesignState> m_openStart;
    std::function<void()> m_changed;
};
