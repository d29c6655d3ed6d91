#!/usr/bin/python3
# Makes two_sheets.xls, the .xls fixture of tst_sheet (no .xls writer is part of the build).
# Run once with Debian's python3-xlwt:  apt-get install python3-xlwt && /usr/bin/python3 make_fixture.py
# The first sheet "品种" holds texts, numbers and a date; the second, "人员", is the active one
# and has empty cells in the middle of its rows.
import datetime
import xlwt

wb = xlwt.Workbook(encoding="utf-8")
first = wb.add_sheet("品种")
for c, text in enumerate(["编码", "名称", "数量", "有效期"]):
    first.write(0, c, text)
first.write(1, 0, "0001")
first.write(1, 1, "阿莫西林胶囊")
first.write(1, 2, 12)
first.write(1, 3, datetime.date(2026, 5, 31), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
first.write(2, 0, "0002")
first.write(2, 1, "维生素C片")
first.write(2, 2, 3.5)

second = wb.add_sheet("人员")
for c, text in enumerate(["职员编号", "职员姓名", "备注"]):
    second.write(0, c, text)
second.write(1, 0, "E01")
second.write(1, 2, "无")
second.write(3, 1, "李四")

wb.set_active_sheet(1)
first.set_selected(False)
second.set_selected(True)
wb.save("two_sheets.xls")
