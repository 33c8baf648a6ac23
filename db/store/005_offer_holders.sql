-- Who holds a pending limited-offer reservation and since when: a till that
-- starts again releases its own, and one older than the store's limit stops
-- counting against the offer.
ALTER TABLE tbXsxlqK ADD COLUMN f_Zd VARCHAR(64) NOT NULL DEFAULT '';
ALTER TABLE tbXsxlqK ADD COLUMN f_Sj VARCHAR(19) NOT NULL DEFAULT '';
