#include "MissionCommandTree.h"

#include "KVXProcessWide.h"

#include <QtQml/QQmlEngine>

MissionCommandTree::MissionCommandTree()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

MissionCommandTree* MissionCommandTree::instance()
{
    return KVXProcessWide<MissionCommandTree>::instance();
}
