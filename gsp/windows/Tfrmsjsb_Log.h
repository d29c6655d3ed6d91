#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

namespace qwn {

class ClientDataSet;
class DataGrid;

// The regulator export's generation log (查看日志): one row per successful generation; an
// administrator may clear it.
class Tfrmsjsb_Log : public TMDIChild
{
    Q_OBJECT
public:
    explicit Tfrmsjsb_Log(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *log() const { return m_log; }
    DataGrid *grid() const { return m_grid; }

    void load();
    void clear();

private:
    WindowContext m_context;
    ClientDataSet *m_log;
    DataGrid *m_grid;
};

} // namespace qwn
