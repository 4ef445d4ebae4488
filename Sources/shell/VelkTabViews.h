#pragma once

#include "store/VelkRecords.h"

class MediaService;
class QWidget;
class VelkStore;

// The view of one tab, made when the tab is selected and destroyed when it leaves. The
// one place that knows which view stands for which tab.
QWidget* makeTabView(VelkTab tab, VelkStore& store, MediaService& media, QWidget* parent);
