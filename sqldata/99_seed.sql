INSERT INTO UserInfo (UserID, UserName, UserPsw, ShopMan, Oper)
VALUES ('741', '系统管理员', '$(InitialPasswordHash)', '是', 'FFFFFFFFFFFFFFFFFFC')
GO
-- The acceptance and maintenance conclusions every shop records from its first stock-in.
INSERT INTO Conclusion (Name, PY_Code) VALUES ('合格', 'HG')
GO
INSERT INTO Conclusion (Name, PY_Code) VALUES ('不合格', 'BHG')
GO
