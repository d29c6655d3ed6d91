INSERT INTO UserInfo (UserID, UserName, UserPsw, ShopMan, Oper)
VALUES ('741', '系统管理员', '$(InitialPasswordHash)', '是', 'FFFFFFFFFFFFFFFFFFC')
GO
