#include "studio/DesignHistory.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

namespace {

// Every mergeable step shares this id; merge keys tell continuous edits apart.
constexpr int mergeableStepId = 1;

// Two designs that differ at most in their selection: a change between them is no step.
bool sameContent(const DesignState &a, const DesignState &b)
{
    return a.regions.list() == b.regions.list() && a.backdrop == b.backdrop &&
           a.skinName == b.skinName && a.iconReplacements == b.iconReplacements;
}

class DesignStep : public QUndoCommand
{
public:
    DesignStep(DesignState *const &target, DesignState before, DesignState after,
               const QString &name, QString mergeKey, bool continues)
        : QUndoCommand(name)
        , m_target(target)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeKey(std::move(mergeKey))
        , m_continues(continues)
    {}

    int id() const override { return m_mergeKey.isEmpty() ? -1 : mergeableStepId; }

    bool mergeWith(const QUndoCommand *other) override
    {
        // Only steps of this kind carry the id, so the cast is safe.
        const auto *next = static_cast<const DesignStep *>(other);
        if (!next->m_continues || next->m_mergeKey != m_mergeKey) {
            return false;
        }
        m_after = next->m_after;
        setText(next->text());
        setObsolete(sameContent(m_before, m_after));
        return true;
    }

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    // The stack redoes a step as it is pushed; the design already holds that state then.
    void apply(const DesignState &state)
    {
        if (m_target) {
            *m_target = state;
        }
    }

    DesignState *const &m_target;
    DesignState m_before;
    DesignState m_after;
    QString m_mergeKey;
    bool m_continues;
};

} // namespace

DesignHistory::DesignHistory()
    : m_stack(std::make_unique<QUndoStack>())
{}

DesignHistory::~DesignHistory()
{
    // The stack clears itself as it goes and would report that to watchers that may be half
    // destroyed along with the design's owner.
    m_stack->blockSignals(true);
}

QString DesignHistory::regionName(const SkinRegion &region)
{
    return region.title.isEmpty() ? region.key : region.title;
}

QString DesignHistory::quotedRegionName(const SkinRegion *region)
{
    return region ? QStringLiteral("「") + regionName(*region) + QStringLiteral("」")
                  : QStringLiteral("区域");
}

QString DesignHistory::undoneStatus(const QString &name)
{
    return QStringLiteral("已撤销：") + name;
}

QString DesignHistory::redoneStatus(const QString &name)
{
    return QStringLiteral("已重做：") + name;
}

void DesignHistory::record(const DesignState &before, const DesignState &after, const QString &name,
                           const QString &mergeKey)
{
    if (mergeKey.isEmpty() || mergeKey != m_openKey) {
        closeContinuous();
    }
    if (sameContent(before, after)) {
        return;
    }
    const bool continues = !m_openKey.isEmpty();
    const int indexBefore = m_stack->index();
    m_stack->push(new DesignStep(m_target, before, after, name, mergeKey, continues));
    notifyChanged();
    if (mergeKey.isEmpty()) {
        return;
    }
    if (m_stack->index() < indexBefore) {
        // The drag came back to where it began: the step is gone, and the rest of the drag
        // starts a new one from here.
        closeContinuous();
        return;
    }
    if (!continues) {
        m_openKey = mergeKey;
        m_openStart = before;
    }
}

void DesignHistory::finishContinuous()
{
    closeContinuous();
}

void DesignHistory::closeContinuous()
{
    m_openKey.clear();
    m_openStart.reset();
}

bool DesignHistory::canUndo() const
{
    return m_stack->canUndo();
}

bool DesignHistory::canRedo() const
{
    return m_stack->canRedo();
}

QString DesignHistory::undoText() const
{
    return m_stack->undoText();
}

QString DesignHistory::redoText() const
{
    return m_stack->redoText();
}

std::optional<QString> DesignHistory::undo(DesignState &state)
{
    closeContinuous();
    if (!m_stack->canUndo()) {
        return std::nullopt;
    }
    const QString name = m_stack->undoText();
    m_target = &state;
    m_stack->undo();
    m_target = nullptr;
    notifyChanged();
    return name;
}

std::optional<QString> DesignHistory::redo(DesignState &state)
{
    closeContinuous();
    if (!m_stack->canRedo()) {
        return std::nullopt;
    }
    const QString name = m_stack->redoText();
    m_target = &state;
    m_stack->redo();
    m_target = nullptr;
    notifyChanged();
    return name;
}

void DesignHistory::clear()
{
    closeContinuous();
    m_stack->clear();
}

void DesignHistory::notifyChanged() const
{
    if (m_changed) {
        m_changed();
    }
}
