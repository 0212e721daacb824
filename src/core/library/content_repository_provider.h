#pragma once
// The content repository of the active library. A new repository is made
// whenever the workspace scope changes (a library switch), and
// repositoryChanged() tells holders of watches to subscribe again.
//
// Threads: UI thread only.
#include "core/content/content_repository.h"
#include "core/errors.h"
#include "core/library/workspace_scope.h"

#include <QObject>
#include <memory>

namespace tavix::core {

class ContentRepositoryProvider : public QObject {
    Q_OBJECT
public:
    // db may be null; scope must outlive the provider.
    ContentRepositoryProvider(TavixDatabase *db, WorkspaceScope *scope, QObject *parent = nullptr)
        : QObject(parent), m_db(db), m_scope(scope)
    {
        rebuild();
        connect(scope, &WorkspaceScope::scopeChanged, this, [this] {
            rebuild();
            emit repositoryChanged();
        });
    }

    // The repository for the scope's workspace (the legacy rows while the
    // registry is not loaded). Throws StateError without a database.
    std::shared_ptr<SqliteContentRepository> repository() const
    {
        if (!m_repository)
            throw StateError(QStringLiteral("No library database is open for content repositories."));
        return m_repository;
    }

signals:
    void repositoryChanged();

private:
    void rebuild()
    {
        if (!m_db)
            return;
        const CurrentWorkspaceScope &scope = m_scope->scope();
        m_repository = std::make_shared<SqliteContentRepository>(m_db, scope.isReady ? scope.workspaceId : QString());
    }

    TavixDatabase *m_db;
    WorkspaceScope *m_scope;
    std::shared_ptr<SqliteContentRepository> m_repository;
};

} // namespace tavix::core
