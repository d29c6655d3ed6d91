#!/usr/bin/python3
# Makes one_new.xls, the .xls sheet of tst_employees (no .xls writer is part of the build): the
# staff titles in the list's order and one new employee E09 王五, each date cell holding a month
# and each other cell its title followed by the ID. A first sheet that is not active holds
# another employee, which the import must not read.
# Run once with Debian's python3-xlwt:  apt-get install python3-xlwt && /usr/bin/python3 make_sheets.py
import xlwt

titles = ["职员编号", "职员姓名", "性别", "文化程度", "身份证号", "银行帐号", "出生年月", "工龄", "技术职称",
          "电话", "专业", "毕业时间", "毕业学校", "任职时间", "职业资格", "资格证书", "地址", "备注"]

dates = {"出生年月": "1985-06", "毕业时间": "2006-07", "任职时间": "2010-03"}

def person(id, name):
    return [id, name] + [dates.get(t, t + id) for t in titles[2:]]

wb = xlwt.Workbook(encoding="utf-8")
other = wb.add_sheet("旧表")
staff = wb.add_sheet("职员")
for sheet, row in ((other, person("E77", "不导入")), (staff, person("E09", "王五"))):
    for c, text in enumerate(titles):
        sheet.write(0, c, text)
    for c, text in enumerate(row):
        sheet.write(1, c, text)
wb.set_active_sheet(1)
other.set_selected(False)
staff.set_selected(True)
wb.save("one_new.xls")
