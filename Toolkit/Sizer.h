// The layout container: places any number of children as a row, a column, a grid, a table, a fill or by hand.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_sizer_impl;
class gui_sizer_layout;

// Layout bits of a sizer's style flags; the first present in the order grid, table, row, column,
// manual, fill picks the strategy.
enum gui_sizer_flag : uint32_t {
    gui_sizer_manual = 0x01,
    gui_sizer_column = 0x02,
    gui_sizer_row = 0x04,
    gui_sizer_grid = 0x08,
    gui_sizer_table = 0x10,
    gui_sizer_fill = 0x20,
    gui_sizer_double_buffered = 0x100000,
};

class gui_sizer : public gui_container {
public:
    // A count of 0 or less means 1.
    gui_sizer(uint32_t styleFlags, int32_t count);
    ~gui_sizer() override;

    void subclass_window(bool show) override;
    gui_size get_best_size() override;
    uint8_t get_border_flags() const override;
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_sizer"; }
    int32_t get_kind() const override { return gui_kind_sizer; }
    void add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout) override;
    void layout() override;
    void fit(bool force) override;

    virtual void set_column_count(int32_t count);
    virtual int32_t get_column_count() const { return m_count; }

private:
    void configure();
    // Shares the space among the expanding children; no child gets less than its best size.
    void resolve_weights(gui_size available, gui_size& total, gui_size& fixed, gui_size& weights);

    // Declared first so that it goes last: the strategy is deleted before the back buffer is released.
    std::unique_ptr<gui_sizer_impl> m_impl;
    std::unique_ptr<gui_sizer_layout> m_layout;
    int32_t m_count = 1;
};

} // namespace Toolkit
